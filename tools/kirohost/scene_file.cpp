// The JSON scene loader: checks every field against the schema and builds the host scene from it.
#include "scene_file.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include <dummy.h>
#include <genlight.h>
#include <iskin.h>
#include <maxapi.h>
#include <modstack.h>
#include <phyexp.h>

namespace kirohost {

using json = nlohmann::json;
using kiro::testing::HostScene;

// Puts the parts together as file:line:column: pointer: message and leaves out what is not set. A
// syntax error reads like "a.json:3:7: syntax error: ...", a schema error like "a.json:
// /nodes/2/fov: expected ...", since schema errors carry a pointer and no line.
std::string SceneError::Text() const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line) + ":" + std::to_string(column);
    text += ": ";
    if (!pointer.empty()) text += pointer + ": ";
    return text + message;
}

void LineAndColumn(const std::string &text, size_t offset, int &line, int &column) {
    line = 1;
    column = 1;
    const size_t end = offset < text.size() ? offset : text.size();
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

namespace {

// A field that breaks the schema: its JSON pointer and what is wrong.
struct SchemaError {
    // Thrown by value from the checks and caught in BuildSceneFromText. It does not derive from
    // std::exception, so it needs its own catch there.
    std::string pointer;
    std::string message;
};

// One value of the document with its JSON pointer, so that every check can name the field it read.
struct Field {
    // A reference into the parsed document, not a copy: the document has to outlive each Field,
    // including those kept in PendingNode until the build ends.
    const json &value;
    std::string pointer;

    // An empty pointer stands for the whole document; it is written as "/" because
    // SceneError::Text leaves out an empty pointer. Fail does not return, which lets callers go on
    // as if their check held.
    [[noreturn]] void Fail(const std::string &message) const {
        throw SchemaError{pointer.empty() ? "/" : pointer, message};
    }

    // False for a value that is not an object as well as for a missing key, so it can be asked
    // before the type is known.
    bool Has(const char *key) const { return value.is_object() && value.contains(key); }
    // at() throws nlohmann's own exception for a missing key, and BuildSceneFromText reports that
    // one without a pointer. Optional fields are therefore tested with Has before they are read.
    Field operator[](const char *key) const { return Field{value.at(key), pointer + "/" + Escape(key)}; }
    Field operator[](size_t i) const { return Field{value.at(i), pointer + "/" + std::to_string(i)}; }
    // A literal 0 converts equally well to size_t and to a null const char *, so field[0] would be
    // ambiguous without this exact match for int.
    Field operator[](int i) const { return (*this)[static_cast<size_t>(i)]; }
    size_t Size() const { return value.size(); }

    // JSON pointers reserve "~" and "/", so a key that holds them is rewritten: "a/b~c" becomes
    // "a~1b~0c". Going character by character keeps the "~" of a new "~1" from being escaped
    // again.
    static std::string Escape(const std::string &key) {
        std::string out;
        for (char c : key) {
            if (c == '~') {
                out += "~0";
            } else if (c == '/') {
                out += "~1";
            } else {
                out += c;
            }
        }
        return out;
    }

    // An object with only the keys listed; the first key outside them is an error (a misspelt field).
    const Field &Object(std::initializer_list<const char *> keys) const {
        if (!value.is_object()) Fail("expected an object, found " + std::string(value.type_name()));
        for (const auto &item : value.items()) {
            // The error points at the unknown key itself rather than at the object around it.
            // nlohmann's default object keeps its keys sorted, so of several unknown keys the
            // alphabetically first is reported, not the first in the file.
            bool known = false;
            for (const char *k : keys) known = known || item.key() == k;
            if (!known) throw SchemaError{pointer + "/" + Escape(item.key()), "unknown field"};
        }
        return *this;
    }
    // The upper bound comes first and the lower one is optional; equal bounds, as in Array(3, 3),
    // demand an exact length. Callers run this before indexing, so that a short array fails here
    // with its pointer and not in at().
    void Array(size_t most, size_t least = 0) const {
        if (!value.is_array()) Fail("expected an array, found " + std::string(value.type_name()));
        if (value.size() > most)
            Fail("at most " + std::to_string(most) + " entries, found " + std::to_string(value.size()));
        if (value.size() < least)
            Fail("at least " + std::to_string(least) + " entries, found " + std::to_string(value.size()));
    }
    // Takes whole numbers as well as fractions, and both bounds are inclusive. The value is
    // checked as a double, before a caller narrows it to float.
    double Number(double least, double most) const {
        if (!value.is_number()) Fail("expected a number, found " + std::string(value.type_name()));
        const double v = value.get<double>();
        if (!std::isfinite(v) || v < least || v > most)
            Fail("expected a number from " + Short(least) + " to " + Short(most) + ", found " + value.dump());
        return v;
    }
    // Both bounds are inclusive. A number written with a fraction or an exponent, such as 3.0, is
    // a float to the parser and is refused even when its value is whole.
    int64_t Integer(int64_t least, int64_t most) const {
        // The dump of a wrong value can be a whole array or object, so the message keeps only its
        // first 40 bytes.
        if (!value.is_number_integer()) Fail("expected a whole number, found " + value.dump().substr(0, 40));
        // Unsigned values above the signed range are refused before they are read as signed.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            Fail("expected a whole number from " + std::to_string(least) + " to " + std::to_string(most));
        const int64_t v = value.get<int64_t>();
        if (v < least || v > most)
            Fail("expected a whole number from " + std::to_string(least) + " to " + std::to_string(most) + ", found " +
                 std::to_string(v));
        return v;
    }
    bool Boolean() const {
        if (!value.is_boolean()) Fail("expected true or false, found " + std::string(value.type_name()));
        return value.get<bool>();
    }
    // The limit counts bytes, not characters. The bound and the zero-byte check are applied to the
    // parser's own string by reference; the copy is made on return.
    std::string Text(size_t most = 255) const {
        if (!value.is_string()) Fail("expected a string, found " + std::string(value.type_name()));
        const std::string &s = value.get_ref<const std::string &>();
        if (s.size() > most) Fail("at most " + std::to_string(most) + " bytes, found " + std::to_string(s.size()));
        if (s.find('\0') != std::string::npos) Fail("a text may not hold a zero byte");
        return s;
    }
    // Non-empty and, through Text's default, at most 255 bytes. LinkParents relies on the first
    // part: an empty parent string can only mean that the node names none.
    std::string Name() const {
        std::string s = Text();
        if (s.empty()) Fail("a name may not be empty");
        return s;
    }
    // Exactly three numbers, each within plus or minus limit. Positions use the default;
    // FinishNode passes a tighter 1e4 for scales.
    Point3 Vector(double limit = 1e7) const {
        Array(3, 3);
        return Point3((*this)[0].Number(-limit, limit), (*this)[1].Number(-limit, limit),
                      (*this)[2].Number(-limit, limit));
    }
    Color Colour() const {
        Array(3, 3);
        return Color(float((*this)[0].Number(0, 1)), float((*this)[1].Number(0, 1)), float((*this)[2].Number(0, 1)));
    }
    // The four numbers are x, y, z, w in that order and need not have unit length: [0, 0, 0, 2]
    // comes back as [0, 0, 0, 1].
    Quat Rotation() const {
        Array(4, 4);
        Quat q(float((*this)[0].Number(-1e3, 1e3)), float((*this)[1].Number(-1e3, 1e3)),
               float((*this)[2].Number(-1e3, 1e3)), float((*this)[3].Number(-1e3, 1e3)));
        // The length is checked before Normalize, which has to divide by it. The squares are
        // summed in double so that float rounding does not blur the small limit.
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        if (length < 1e-6) Fail("a rotation quaternion may not be zero");
        return q.Normalize();
    }

    // std::to_string writes six decimals, and the trailing zeros are cut for messages:
    // "179.900000" becomes "179.9" and "1000.000000" becomes "1000".
    static std::string Short(double v) {
        std::string s = std::to_string(v);
        // Zeros go only while a decimal point is left. Once the point itself is removed the loop
        // ends, which keeps the zeros of 1000 in place.
        while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
            const bool point = s.back() == '.';
            s.pop_back();
            if (point) break;
        }
        return s;
    }
};

// Times are host ticks in 32 bits.
constexpr int64_t kTimeLimit = INT32_MAX;

// Keys in time order, each time later than the one before.
template <class Value, class Read>
std::vector<std::pair<TimeValue, Value>> ReadKeys(const Field &keys, size_t values, Read read) {
    // At least one key is demanded because Interpolate reads the front of the list without asking
    // whether there is one.
    keys.Array(kMaxKeys, 1);
    std::vector<std::pair<TimeValue, Value>> out;
    for (size_t i = 0; i < keys.Size(); ++i) {
        const Field key = keys[i];
        // A key is its time followed by its values, so a position key has four entries: [160, 1,
        // 2, 3] is the point (1, 2, 3) at tick 160. The read callback gets the whole key and finds
        // its values from index 1 on.
        key.Array(values + 1, values + 1);
        const auto time = static_cast<TimeValue>(key[0].Integer(-kTimeLimit, kTimeLimit));
        // Equal times are refused too; two keys at one time would make the span that Interpolate
        // divides by zero.
        if (!out.empty() && time <= out.back().first) key[0].Fail("key times must increase");
        out.emplace_back(time, read(key));
    }
    return out;
}

// Spherical interpolation between unit quaternions, with u from 0 at a to 1 at b. b is taken by
// value because its sign may be flipped.
Quat Slerp(const Quat &a, Quat b, float u) {
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    // q and -q are the same rotation. Flipping b when the two point apart makes the motion take
    // the shorter way round.
    if (dot < 0.0) {
        b = -b;
        dot = -dot;
    }
    double wa = 1.0 - u, wb = u;
    // Near-equal rotations keep the linear weights, since sin(angle) would come close to zero in
    // the divisor. The same test keeps a dot rounded slightly above 1 away from acos. For
    // quaternions at right angles and u = 0.5 both weights are sin(45°) / sin(90°), about 0.707.
    if (dot < 0.9995) {
        const double angle = std::acos(dot);
        wa = std::sin((1.0 - u) * angle) / std::sin(angle);
        wb = std::sin(u * angle) / std::sin(angle);
    }
    Quat q(float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
           float(wa * a.w + wb * b.w));
    // The linear weights give a result a little shorter than one, and float rounding adds to that,
    // so the length is restored here.
    return q.Normalize();
}

// The value of a key track at t: the first key's before it, the last key's after it, linear between keys.
template <class Value, class Mix>
Value Interpolate(const std::vector<std::pair<TimeValue, Value>> &keys, TimeValue t, Mix mix) {
    // Needs a list that is not empty and has rising times, which ReadKeys ensures. With keys 0 ->
    // 10 and 160 -> 30, time 40 gives u = 40 / 160 = 0.25 and the value 15.
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            // The difference is taken in double because two times at opposite ends of the 32-bit
            // range lie further apart than a TimeValue can hold.
            const double span = double(keys[i].first) - double(keys[i - 1].first);
            return mix(keys[i - 1].second, keys[i].second, float((double(t) - double(keys[i - 1].first)) / span));
        }
    }
    return keys.back().second;
}

Point3 Lerp(const Point3 &a, const Point3 &b, float u) { return a + (b - a) * u; }

// The host multiplies row vectors from the left, so the factors apply as read: scale, then rotate,
// then move. With scale 2, no rotation and position (10, 0, 0), the point (1, 0, 0) lands at (12,
// 0, 0); with the translation first it would be scaled as well.
Matrix3 Compose(const Point3 &scale, const Quat &rotation, const Point3 &position) {
    Matrix3 r;
    rotation.MakeMatrix(r);
    return ScaleMatrix(scale) * r * TransMatrix(position);
}

// A node as the file gives it, kept until every node exists.
struct PendingNode {
    // Kept so that the second pass can read the rest of the node's fields and report errors with
    // its pointer.
    Field field;
    INode *node = nullptr;
    // Empty for a node that names no parent.
    std::string parent;
    // At most one of physique and skin is set, and only for a mesh with a skin. AddMesh attaches
    // the modifier to the object and leaves the pointer here for AddSkin to fill with bones and
    // weights.
    PhysiqueModifier *physique = nullptr;
    SkinModifier *skin = nullptr;
};

// Builds in passes because nodes may name others that come later in the file: materials first,
// then each node's object, then the parent links, and last the transforms, keys and skins. Each
// check throws on failure, and what was added to the scene before that stays in it. A builder
// serves one Build call, as its name tables and pending list are not cleared.
class SceneBuilder {
public:
    SceneBuilder(HostScene &scene, SceneSummary &summary, std::string baseFolder)
        : scene(scene), summary(summary), baseFolder(std::move(baseFolder)) {}

    void Build(const Field &root) {
        root.Object({"ticks_per_frame", "range", "ambient", "background", "materials", "nodes"});
        // Set even when the file leaves it out, so that a value from a scene built earlier does
        // not carry over.
        int ticksPerFrame = 160;
        if (root.Has("ticks_per_frame")) ticksPerFrame = static_cast<int>(root["ticks_per_frame"].Integer(1, 4800));
        SetTicksPerFrame(ticksPerFrame);
        if (root.Has("range")) {
            const Field range = root["range"];
            range.Array(2, 2);
            const auto start = static_cast<TimeValue>(range[0].Integer(-kTimeLimit, kTimeLimit));
            const auto end = static_cast<TimeValue>(range[1].Integer(-kTimeLimit, kTimeLimit));
            // A range of a single tick, with start and end equal, is allowed.
            if (end < start) range[1].Fail("the range ends before it starts");
            scene.Host().SetAnimRange(Interval(start, end));
        }
        if (root.Has("ambient")) {
            const Color c = root["ambient"].Colour();
            summary.ambient = Point3(c.r, c.g, c.b);
            scene.Host().SetAmbient(0, summary.ambient);
        }
        if (root.Has("background")) {
            const Color c = root["background"].Colour();
            summary.background = Point3(c.r, c.g, c.b);
            scene.Host().SetBackGround(0, summary.background);
        }
        if (root.Has("materials")) {
            const Field materials = root["materials"];
            materials.Array(kMaxMaterials);
            // In file order, which is what lets a multi-material use the materials above it.
            for (size_t i = 0; i < materials.Size(); ++i) AddMaterial(materials[i]);
        }
        if (root.Has("nodes")) {
            const Field nodes = root["nodes"];
            nodes.Array(kMaxNodes);
            pending.reserve(nodes.Size());
            for (size_t i = 0; i < nodes.Size(); ++i) AddNode(nodes[i]);
            // All nodes exist by now. Linking has to precede FinishNode, which multiplies each
            // node's transform by that of its parent.
            LinkParents();
            for (PendingNode &p : pending) FinishNode(p);
        }
        summary.nodes = static_cast<int>(pending.size());
        summary.materials = static_cast<int>(materialsByName.size());
    }

private:
    // Adds one material to the scene and enters it under its name. The name is entered only at the
    // end, so a multi-material cannot name itself as a slot, and loops of materials cannot arise.
    void AddMaterial(const Field &f) {
        f.Object({"name", "type", "diffuse", "ambient", "specular", "shininess", "shine_strength", "opacity",
                  "self_illumination", "two_sided", "wire", "maps", "slots"});
        const std::string name = f["name"].Name();
        if (materialsByName.count(name)) f["name"].Fail("a material named '" + name + "' is defined already");
        const std::string type = f.Has("type") ? f["type"].Text() : "standard";
        if (type == "multi") {
            if (!f.Has("slots")) f.Fail("a multi-material needs its slots");
            const Field slots = f["slots"];
            slots.Array(1000, 1);
            std::vector<Mtl *> subs;
            for (size_t i = 0; i < slots.Size(); ++i) {
                const Field slot = slots[i];
                // A null slot stays as an empty place so that the slots after it keep their
                // numbers: ["a", null, "b"] puts b at index 2.
                subs.push_back(slot.value.is_null() ? nullptr : MaterialNamed(slot, "before this multi-material"));
            }
            Mtl *multi = scene.AddMultiMaterial(name, {});
            // The count has to be set before the slots are filled one by one; the material is
            // created with an empty list.
            multi->SetNumSubMtls(static_cast<int>(subs.size()));
            for (size_t i = 0; i < subs.size(); ++i) multi->SetSubMtl(static_cast<int>(i), subs[i]);
            materialsByName[name] = multi;
            return;
        }
        if (type != "standard") f["type"].Fail("expected \"standard\" or \"multi\", found \"" + type + "\"");
        if (f.Has("slots")) f["slots"].Fail("only a multi-material has slots");
        StdMat *m = scene.AddStandardMaterial(name);
        // A field missing from the file makes no call, so the host material's own default stands.
        if (f.Has("diffuse")) m->SetDiffuse(f["diffuse"].Colour(), 0);
        if (f.Has("ambient")) m->SetAmbient(f["ambient"].Colour(), 0);
        if (f.Has("specular")) m->SetSpecular(f["specular"].Colour(), 0);
        if (f.Has("shininess")) m->SetShininess(float(f["shininess"].Number(0, 1)), 0);
        if (f.Has("shine_strength")) m->SetShinStr(float(f["shine_strength"].Number(0, 9.99)), 0);
        if (f.Has("opacity")) m->SetOpacity(float(f["opacity"].Number(0, 1)), 0);
        if (f.Has("self_illumination")) m->SetSelfIllum(float(f["self_illumination"].Number(0, 1)), 0);
        if (f.Has("two_sided")) m->SetTwoSided(f["two_sided"].Boolean() ? TRUE : FALSE);
        if (f.Has("wire")) m->SetWire(f["wire"].Boolean() ? TRUE : FALSE);
        if (f.Has("maps")) {
            const Field maps = f["maps"];
            maps.Object({"diffuse", "opacity", "reflection"});
            const std::pair<const char *, int> channels[] = {
                {"diffuse", ID_DI}, {"opacity", ID_OP}, {"reflection", ID_RL}};
            for (const auto &[key, channel] : channels) {
                if (!maps.Has(key)) continue;
                const std::string file = maps[key].Text(1000);
                if (file.empty()) maps[key].Fail("a map needs a file name");
                std::filesystem::path path(file);
                // Relative names start at the scene's folder, not at the working directory. With
                // the base folder "/scenes/a", "../tex/b.png" becomes "/scenes/tex/b.png" once
                // normalised. The path is worked out as text only; whether the file exists is not
                // asked here.
                if (path.is_relative()) path = std::filesystem::path(baseFolder) / path;
                const std::optional<std::string> hostPath = HostPathFor(path.lexically_normal().string());
                if (!hostPath) maps[key].Fail("the host cannot name the file " + path.lexically_normal().string());
                m->SetSubTexmap(channel, scene.AddBitmap(*hostPath));
                ++summary.maps;
            }
        }
        materialsByName[name] = m;
    }

    // where ends the error sentence, as in "no material named 'x' before this multi-material", and
    // so tells the user which materials were searched.
    Mtl *MaterialNamed(const Field &f, const char *where) {
        const std::string name = f.Name();
        auto it = materialsByName.find(name);
        if (it == materialsByName.end()) f.Fail("no material named '" + name + "' " + where);
        return it->second;
    }

    // First pass over a node: creates its object and remembers its name and parent. Transform,
    // material, keys and the skin's weights wait for FinishNode, when every node can be found by
    // name.
    void AddNode(const Field &f) {
        f.Object({"name",     "type",      "parent", "hidden",          "material", "position",
                  "rotation", "scale",     "keys",   "visibility_keys", "vertices", "faces",
                  "uvs",      "uv_faces",  "skin",   "target",          "fov",      "light",
                  "color",    "intensity", "on",     "attenuation",     "box"});
        const std::string name = f["name"].Name();
        if (nodesByName.count(name)) f["name"].Fail("a node named '" + name + "' is defined already");
        if (!f.Has("type")) f.Fail("a node needs its type");
        const std::string type = f["type"].Text();
        PendingNode p{f, nullptr, {}, nullptr, nullptr};
        if (type == "mesh") {
            p.node = AddMesh(f, p);
        } else if (type == "camera") {
            // The second argument asks for a camera with a target. FinishNode fetches that target
            // node later and places it.
            p.node = scene.AddCamera(name, f.Has("target"));
        } else if (type == "light") {
            p.node = AddLight(f, name);
        } else if (type == "dummy") {
            p.node = scene.AddDummy(name);
        } else if (type == "bone") {
            p.node = scene.AddBoneHelper(name);
        } else {
            f["type"].Fail("expected \"mesh\", \"camera\", \"light\", \"dummy\" or \"bone\", found \"" + type + "\"");
        }
        // Runs once the type is known to be one of the five, since the table lookup relies on
        // that.
        CheckFieldsOfType(f, type);
        if (f.Has("parent")) p.parent = f["parent"].Name();
        // Stores the index the node is about to get, so this line has to come before the
        // push_back.
        nodesByName[name] = pending.size();
        pending.push_back(std::move(p));
    }

    // Fields that belong to other kinds of node are errors, so that a misplaced field is not silently ignored.
    static void CheckFieldsOfType(const Field &f, const std::string &type) {
        struct Owned {
            const char *field;
            const char *types;
        };
        // Lists the fields that only some types may have, with the types parted by spaces. Fields
        // open to every node, such as position or keys, do not appear; a new type-specific field
        // needs a row here as well as in AddNode's key list.
        static const Owned owned[] = {
            {"vertices", "mesh"}, {"faces", "mesh"},          {"uvs", "mesh"},   {"uv_faces", "mesh"},
            {"skin", "mesh"},     {"target", "camera light"}, {"fov", "camera"}, {"light", "light"},
            {"color", "light"},   {"intensity", "light"},     {"on", "light"},   {"attenuation", "light"},
            {"box", "dummy"},
        };
        for (const Owned &o : owned) {
            if (!f.Has(o.field)) continue;
            const std::string types = o.types;
            // A plain substring search is enough because none of the five type names is part of
            // another: "light" is found in "camera light", "dummy" is not.
            if (types.find(type) == std::string::npos) f[o.field].Fail("a " + type + " node has no " + o.field);
        }
    }

    // Builds the triangle mesh and, for a skin, wraps it in a derived object with an empty
    // modifier. p receives the modifier; its bones and weights follow in AddSkin, since the bones
    // may be nodes that come later in the file.
    INode *AddMesh(const Field &f, PendingNode &p) {
        const std::string name = f["name"].Name();
        if (!f.Has("vertices")) f.Fail("a mesh needs its vertices");
        if (!f.Has("faces")) f.Fail("a mesh needs its faces");
        const Field vertices = f["vertices"];
        vertices.Array(kMaxMeshVertices, 1);
        const Field faces = f["faces"];
        faces.Array(kMaxMeshFaces);
        TriObject *tri = CreateNewTriObject();
        // Holds the object while vertices, faces and uvs are checked, so that a failed check among
        // them frees it as the exception passes.
        std::unique_ptr<Object> owned(tri);
        Mesh &mesh = tri->mesh;
        mesh.setNumVerts(static_cast<int>(vertices.Size()));
        for (size_t i = 0; i < vertices.Size(); ++i) mesh.setVert(static_cast<int>(i), vertices[i].Vector());
        mesh.setNumFaces(static_cast<int>(faces.Size()));
        // The highest valid index. At least one vertex is demanded above, so this is never
        // negative; the list of faces may be empty.
        const int64_t last = static_cast<int64_t>(vertices.Size()) - 1;
        for (size_t i = 0; i < faces.Size(); ++i) {
            const Field face = faces[i];
            face.Array(4, 3);
            const auto a = face[0].Integer(0, last), b = face[1].Integer(0, last), c = face[2].Integer(0, last);
            mesh.faces[i].setVerts(int(a), int(b), int(c));
            // All faces share one smoothing group, so the host shades across the edges between
            // them.
            mesh.faces[i].setSmGroup(1);
            // The optional fourth entry picks the material ID, which selects the slot of a
            // multi-material. [0, 1, 2, 1] is the triangle 0, 1, 2 with ID 1.
            if (face.Size() == 4) mesh.faces[i].setMatID(static_cast<MtlID>(face[3].Integer(0, 65535)));
        }
        if (f.Has("uvs")) {
            const Field uvs = f["uvs"];
            uvs.Array(kMaxMeshVertices, 1);
            mesh.setNumTVerts(static_cast<int>(uvs.Size()));
            for (size_t i = 0; i < uvs.Size(); ++i) {
                const Field uv = uvs[i];
                uv.Array(2, 2);
                mesh.setTVert(static_cast<int>(i), Point3(uv[0].Number(-1e4, 1e4), uv[1].Number(-1e4, 1e4), 0.0));
            }
            const int64_t lastUv = static_cast<int64_t>(uvs.Size()) - 1;
            if (f.Has("uv_faces")) {
                const Field uvFaces = f["uv_faces"];
                // One texture face per mesh face, matched by index. Its corners point into uvs
                // rather than vertices, so a vertex can have different uvs in two faces and the
                // texture can have a seam.
                uvFaces.Array(faces.Size(), faces.Size());
                for (size_t i = 0; i < uvFaces.Size(); ++i) {
                    const Field face = uvFaces[i];
                    face.Array(3, 3);
                    mesh.tvFace[i].setTVerts(int(face[0].Integer(0, lastUv)), int(face[1].Integer(0, lastUv)),
                                             int(face[2].Integer(0, lastUv)));
                }
            } else {
                // Without texture faces the texture vertices follow the vertices one for one.
                if (uvs.Size() != vertices.Size())
                    uvs.Fail("without uv_faces there is one uv per vertex: " + std::to_string(vertices.Size()) +
                             " expected, found " + std::to_string(uvs.Size()));
                // Copies each face's vertex indices. They are valid for the uvs as well, because
                // the two lists were just found to be equally long.
                for (int i = 0; i < mesh.numFaces; ++i)
                    mesh.tvFace[i].setTVerts(int(mesh.faces[i].v[0]), int(mesh.faces[i].v[1]), int(mesh.faces[i].v[2]));
            }
        } else if (f.Has("uv_faces")) {
            f["uv_faces"].Fail("uv_faces need uvs");
        }
        Object *object = owned.release();
        if (f.Has("skin")) {
            const Field skin = f["skin"];
            skin.Object({"modifier", "bones", "weights"});
            const std::string kind = skin.Has("modifier") ? skin["modifier"].Text() : "physique";
            // The modifier sits in a derived object on top of the mesh, and it is the derived
            // object that the node then refers to.
            auto *derived = new IDerivedObject(object);
            if (kind == "physique") {
                p.physique = new PhysiqueModifier;
                derived->AddModifier(p.physique);
            } else if (kind == "skin") {
                p.skin = new SkinModifier;
                derived->AddModifier(p.skin);
            } else {
                // The derived object belongs to no node yet, so it is freed before Fail throws.
                delete derived;
                skin["modifier"].Fail("expected \"physique\" or \"skin\", found \"" + kind + "\"");
            }
            object = derived;
        }
        return scene.AddNode(name, object);
    }

    // CheckFieldsOfType lets any light have a target; the finer rule is kept here. A spot must
    // have one, an omni or directional light must not, and a light without a "light" field is an
    // omni.
    INode *AddLight(const Field &f, const std::string &name) {
        const std::string kind = f.Has("light") ? f["light"].Text() : "omni";
        INode *node = nullptr;
        if (kind == "omni") {
            if (f.Has("target")) f["target"].Fail("an omni light has no target");
            node = scene.AddLight(name, false);
        } else if (kind == "spot") {
            if (!f.Has("target")) f.Fail("a spot light needs its target");
            node = scene.AddLight(name, true);
        } else if (kind == "directional") {
            if (f.Has("target")) f["target"].Fail("a directional light shines along its rotation and has no target");
            node = scene.AddNode(name, new GenLight(Class_ID(DIR_LIGHT_CLASS_ID, 0), DIRECT_LGT));
        } else {
            f["light"].Fail("expected \"omni\", \"directional\" or \"spot\", found \"" + kind + "\"");
        }
        // The settings below serve all three kinds, so each branch has to leave a node whose
        // object is a GenLight.
        auto *light = static_cast<GenLight *>(node->GetObjectRef());
        if (f.Has("color")) {
            const Color c = f["color"].Colour();
            light->SetRGBColor(0, Point3(c.r, c.g, c.b));
        }
        if (f.Has("intensity")) light->SetIntensity(0, float(f["intensity"].Number(-1e4, 1e4)));
        if (f.Has("on")) light->SetUseLight(f["on"].Boolean() ? TRUE : FALSE);
        if (f.Has("attenuation")) {
            const Field range = f["attenuation"];
            range.Array(2, 2);
            const double start = range[0].Number(0, 1e7), end = range[1].Number(0, 1e7);
            // Start and end may be equal, which gives a sharp edge.
            if (end < start) range[1].Fail("the attenuation ends before it starts");
            light->SetUseAtten(TRUE);
            // The third call argument is the distance; the second picks which one, 0 for the start
            // and 1 for the end.
            light->SetAtten(0, 0, float(start));
            light->SetAtten(0, 1, float(end));
        }
        return node;
    }

    // Parents name nodes anywhere in the file; a chain that comes back to its node is refused.
    void LinkParents() {
        // Checks every chain before any node is attached, so the linking loop below works on names
        // that exist and on a tree without cycles.
        for (size_t i = 0; i < pending.size(); ++i) {
            PendingNode &p = pending[i];
            if (p.parent.empty()) continue;
            auto it = nodesByName.find(p.parent);
            if (it == nodesByName.end()) p.field["parent"].Fail("no node named '" + p.parent + "'");
            // Collects the names walked so far for the message. If A names B and B names A, the
            // walk from A gives "A -> B -> A" and stops there because at is i again.
            std::string chain = p.field["name"].Name();
            size_t at = it->second;
            for (size_t depth = 1;; ++depth) {
                chain += " -> " + pending[at].field["name"].Name();
                if (at == i) p.field["parent"].Fail("the parents form a cycle: " + chain);
                // depth counts the ancestors met so far. Besides limiting the tree, this ends a
                // walk that runs into a cycle further up which does not contain node i and so
                // would never come back to it.
                if (depth >= kMaxHierarchyDepth)
                    p.field["parent"].Fail("the node lies deeper than " + std::to_string(kMaxHierarchyDepth) +
                                           " levels below the root");
                if (pending[at].parent.empty()) break;
                const auto up = nodesByName.find(pending[at].parent);
                if (up == nodesByName.end()) break;  // reported when that node's turn comes
                at = up->second;
            }
        }
        // Every chain ends at the root, so linking in any order gives the same tree.
        for (PendingNode &p : pending) {
            // The node transforms are still unset here; FinishNode gives them afterwards, so there
            // is no placement to keep while attaching.
            if (!p.parent.empty()) pending[nodesByName.at(p.parent)].node->AttachChild(p.node, 0);
        }
    }

    // Second pass over a node, run when all nodes exist and are linked. The casts to camera and
    // dummy objects below hold because CheckFieldsOfType has refused fov and box on other types.
    void FinishNode(PendingNode &p) {
        const Field &f = p.field;
        INode *node = p.node;
        if (f.Has("hidden")) node->Hide(f["hidden"].Boolean() ? TRUE : FALSE);
        if (f.Has("material")) node->SetMtl(MaterialNamed(f["material"], "in the materials"));
        Point3 position = f.Has("position") ? f["position"].Vector() : Point3();
        Quat rotation = f.Has("rotation") ? f["rotation"].Rotation() : Quat();
        const Point3 scale = f.Has("scale") ? f["scale"].Vector(1e4) : Point3(1.0f, 1.0f, 1.0f);
        // Tests the product, so one zero axis is enough to fail, as it would flatten the node and
        // leave its matrix without an inverse. Negative scales pass. Without a scale field the
        // product is 1, so f["scale"] is read here only when it exists.
        if (std::fabs(double(scale.x) * scale.y * scale.z) < 1e-12) f["scale"].Fail("a scale may not be zero");
        // The file's transform is relative to the parent, while the host takes a world transform.
        // Under an unrotated, unscaled parent at (10, 0, 0), position (5, 0, 0) becomes (15, 0, 0)
        // in the world.
        node->SetNodeTM(0, Compose(scale, rotation, position) * node->GetParentTM(0));
        if (f.Has("keys")) AddTransformKeys(f["keys"], node, scale, position, rotation);
        if (f.Has("visibility_keys")) {
            auto keys =
                ReadKeys<float>(f["visibility_keys"], 1, [](const Field &k) { return float(k[1].Number(-1e7, 1e7)); });
            // The keys reach the control twice, as a key list and as a curve. Both come from the
            // same vector, so code that reads keys and code that samples times agree.
            auto *control = new Control(Class_ID(LININTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID);
            control->SetKeyLayout(HostKeyLayout::LinearFloat);
            for (const auto &[t, v] : keys) {
                HostKey key;
                key.time = t;
                key.value[0] = v;
                control->AddKey(key);
            }
            // Captured by value, since the curve is called long after this local list is gone.
            control->SetFloatCurve([keys](TimeValue t) {
                return Interpolate(keys, t, [](float a, float b, float u) { return a + (b - a) * u; });
            });
            node->SetVisController(control);
        }
        if (f.Has("target")) {
            INode *target = node->GetTarget();
            // The target's position is in world space: neither the node's own transform nor its
            // parent's is applied to it.
            target->SetNodeTM(0, TransMatrix(f["target"].Vector()));
        }
        if (f.Has("fov")) {
            const double degrees = f["fov"].Number(0.1, 179.9);
            // The file gives degrees, the host wants radians: 90 becomes about 1.5708.
            static_cast<GenCamera *>(node->GetObjectRef())->SetFOV(0, float(degrees * 3.14159265358979 / 180.0));
        }
        if (f.Has("box")) {
            const Field box = f["box"];
            box.Array(2, 2);
            const Point3 low = box[0].Vector(), high = box[1].Vector();
            // Checked on each axis. Equal corners are allowed, so a box may be flat.
            if (high.x < low.x || high.y < low.y || high.z < low.z)
                box[1].Fail("a box's second corner lies below its first");
            static_cast<DummyObject *>(node->GetObjectRef())->SetBox(Box3(low, high));
        }
        if (f.Has("skin")) AddSkin(f["skin"], p);
    }

    // Gives the node position and rotation tracks and a curve for its whole local transform. The
    // fixed scale, position and rotation fill in for what has no keys; with an empty keys object
    // the curve is constant.
    void AddTransformKeys(const Field &keys, INode *node, Point3 scale, Point3 position, Quat rotation) {
        keys.Object({"position", "rotation"});
        std::vector<std::pair<TimeValue, Point3>> positions;
        std::vector<std::pair<TimeValue, Quat>> rotations;
        auto *prs = new Control(Class_ID(PRS_CONTROL_CLASS_ID, 0));
        // The controller is attached to the node first; position and rotation controllers are hung
        // on it below only if their keys are given.
        node->SetTMController(prs);
        if (keys.Has("position")) {
            positions = ReadKeys<Point3>(keys["position"], 3, [](const Field &k) {
                return Point3(k[1].Number(-1e7, 1e7), k[2].Number(-1e7, 1e7), k[3].Number(-1e7, 1e7));
            });
            auto *control = new Control(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID);
            control->SetKeyLayout(HostKeyLayout::LinearPoint3);
            for (const auto &[t, v] : positions) {
                HostKey key;
                key.time = t;
                // The order x, y, z is what the LinearPoint3 layout set above describes; layout
                // and values have to change together.
                key.value[0] = v.x;
                key.value[1] = v.y;
                key.value[2] = v.z;
                control->AddKey(key);
            }
            control->SetPoint3Curve([positions](TimeValue t) { return Interpolate(positions, t, Lerp); });
            prs->SetPositionController(control);
        }
        if (keys.Has("rotation")) {
            rotations = ReadKeys<Quat>(keys["rotation"], 4, [](const Field &k) {
                Quat q(float(k[1].Number(-1e3, 1e3)), float(k[2].Number(-1e3, 1e3)), float(k[3].Number(-1e3, 1e3)),
                       float(k[4].Number(-1e3, 1e3)));
                // Checked before Normalize divides by the length. The whole key is named in the
                // error, as no single number is at fault.
                if (std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z) + std::fabs(q.w) < 1e-6f)
                    k.Fail("a rotation quaternion may not be zero");
                return q.Normalize();
            });
            auto *control = new Control(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
            control->SetKeyLayout(HostKeyLayout::LinearRotation);
            for (const auto &[t, q] : rotations) {
                HostKey key;
                key.time = t;
                key.value[0] = q.x;
                key.value[1] = q.y;
                key.value[2] = q.z;
                key.value[3] = q.w;
                control->AddKey(key);
            }
            // Uses the same Slerp as the node's own curve below, so the rotation controller and
            // the node transform agree at every time.
            control->SetQuatCurve([rotations](TimeValue t) { return Interpolate(rotations, t, Slerp); });
            prs->SetRotationController(control);
        }
        // The node moves as its keys say; what the keys leave out stays as the fixed transform gives it.
        node->SetLocalTMCurve([=](TimeValue t) {
            // An empty list means that the file has no such track. The test is needed because
            // Interpolate reads the first key without checking.
            const Point3 p = positions.empty() ? position : Interpolate(positions, t, Lerp);
            const Quat q = rotations.empty() ? rotation : Interpolate(rotations, t, Slerp);
            // Relative to the parent, unlike the world transform FinishNode hands to SetNodeTM.
            // The scale has no keys and stays fixed.
            return Compose(scale, q, p);
        });
    }

    // Fills the modifier AddMesh created. Weights name bones by their place in the skin's own
    // bones list, not by node: with bones ["hip", "knee"], the entry [[0, 0.25], [1, 0.75]] ties a
    // vertex a quarter to hip and the rest to knee.
    void AddSkin(const Field &skin, PendingNode &p) {
        if (!skin.Has("bones")) skin.Fail("a skin needs its bones");
        if (!skin.Has("weights")) skin.Fail("a skin needs the weights of each vertex");
        const Field bones = skin["bones"];
        bones.Array(255, 1);
        std::vector<INode *> boneNodes;
        for (size_t i = 0; i < bones.Size(); ++i) {
            const std::string name = bones[i].Name();
            auto it = nodesByName.find(name);
            if (it == nodesByName.end()) bones[i].Fail("no node named '" + name + "'");
            if (pending[it->second].node == p.node) bones[i].Fail("a mesh cannot be a bone of its own skin");
            boneNodes.push_back(pending[it->second].node);
            // Bones are added in the order of boneNodes, so that a bone index from the file means
            // the same bone in the modifier.
            if (p.skin) p.skin->AddBone(boneNodes.back());
        }
        const Field weights = skin["weights"];
        const size_t vertexCount = p.field["vertices"].Size();
        // Exactly one entry per vertex, in vertex order. The modifiers are given no vertex number,
        // so the order of the calls below is what ties links to vertices.
        weights.Array(vertexCount, vertexCount);
        const int64_t lastBone = static_cast<int64_t>(boneNodes.size()) - 1;
        for (size_t v = 0; v < weights.Size(); ++v) {
            const Field links = weights[v];
            links.Array(boneNodes.size(), 1);
            std::vector<PhysiqueModifier::Link> physique;
            std::vector<SkinModifier::Assignment> assignments;
            for (size_t l = 0; l < links.Size(); ++l) {
                const Field link = links[l];
                link.Array(2, 2);
                const int bone = static_cast<int>(link[0].Integer(0, lastBone));
                const float weight = float(link[1].Number(0, 1));
                // Both forms are collected: Physique links point to the bone's node, Skin
                // assignments hold its index. Only the list for the modifier in use is handed on.
                physique.push_back({boneNodes[static_cast<size_t>(bone)], weight});
                assignments.push_back({bone, weight});
            }
            if (p.physique) {
                // A single bone at full weight is stored as a rigid vertex. [[1, 1.0]] is rigid;
                // [[1, 0.5]] and [[0, 1.0], [1, 0.0]] are blended.
                if (physique.size() == 1 && physique[0].weight == 1.0f) {
                    p.physique->AddRigidVertex(physique[0].bone);
                } else {
                    p.physique->AddBlendedVertex(physique);
                }
            } else {
                p.skin->AddPoint(assignments);
            }
        }
    }

    HostScene &scene;
    // Written as the build goes on; the node and material counts are filled in only when it
    // succeeds.
    SceneSummary &summary;
    std::string baseFolder;
    // Non-owning pointers to the materials added so far, used for multi-material slots and for
    // nodes.
    std::map<std::string, Mtl *> materialsByName;
    // Maps a name to an index in pending rather than to an address, which stays valid when the
    // vector grows.
    std::map<std::string, size_t> nodesByName;
    // Nodes in file order; nodesByName counts on none being removed or moved to another place.
    std::vector<PendingNode> pending;
};

// Brackets nested deeper than kMaxNesting, found before the text is parsed: the offset of the first bracket
// too deep, or npos.
size_t TooDeep(const std::string &text) {
    // Brackets inside strings do not count, so the scan follows string state alone and leaves
    // every other syntax error to the parser. Exactly kMaxNesting levels pass; the bracket that
    // opens one more is returned.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

}  // namespace

std::optional<SceneError> BuildSceneFromText(const std::string &text, const std::string &fileName,
                                             const std::string &baseFolder, HostScene &scene, SceneSummary &summary) {
    SceneError error;
    error.file = fileName;
    // Runs before the parser sees the text, so a document that is too deep is never turned into
    // values.
    if (const size_t deep = TooDeep(text); deep != std::string::npos) {
        LineAndColumn(text, deep, error.line, error.column);
        error.message = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return error;
    }
    json document;
    try {
        // Throws on bad syntax. parse_error derives from json::exception, so its handler has to
        // stay ahead of the general one.
        document = json::parse(text);
    } catch (const json::parse_error &e) {
        // The parser's byte is the one it stopped at (1-based); the message without nlohmann's prefix.
        LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0, error.line, error.column);
        std::string message = e.what();
        // The parser's text names its own position before the first ": " that follows "parse
        // error". The part after it is kept, as line and column are already in the error.
        const size_t colon = message.find(": ", message.find("parse error"));
        error.message = "syntax error: " + (colon != std::string::npos ? message.substr(colon + 2) : message);
        return error;
    } catch (const json::exception &e) {
        // A number too large for a double: the parser names the number but not where it stands.
        std::string message = e.what();
        // The text reads like "number overflow parsing '1e999'". The 9 below is the length of
        // "parsing '", which leaves 1e999 to be looked up in the document for its line and column.
        const size_t quote = message.find("parsing '");
        if (quote != std::string::npos) {
            const size_t begin = quote + 9, end = message.find('\'', begin);
            const size_t at =
                end == std::string::npos ? std::string::npos : text.find(message.substr(begin, end - begin));
            if (at != std::string::npos) LineAndColumn(text, at, error.line, error.column);
        }
        // Cuts off the library's bracketed exception name, which ends in "] ".
        const size_t bracket = message.find("] ");
        error.message = bracket != std::string::npos ? message.substr(bracket + 2) : message;
        return error;
    }
    try {
        // document is declared outside the try block and lives through the whole build, as the
        // Fields kept by the builder refer into it.
        SceneBuilder(scene, summary, baseFolder).Build(Field{document, ""});
    } catch (const SchemaError &e) {
        error.pointer = e.pointer;
        error.message = e.message;
        return error;
    } catch (const std::exception &e) {
        // Catches what the checks did not turn into a SchemaError, such as a missing required key
        // or an exception from the host, so it has no pointer to give.
        error.message = std::string("cannot build the scene: ") + e.what();
        return error;
    }
    return std::nullopt;
}

// Checks that the path is a regular file of acceptable size before reading it whole, then hands
// the text on. An empty result means success.
std::optional<SceneError> BuildSceneFromFile(const std::string &path, HostScene &scene, SceneSummary &summary) {
    SceneError error;
    error.file = path;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error.message = "no such file";
        return error;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error.message =
            std::filesystem::is_directory(status) ? "is a folder, not a scene file" : "is not a regular file";
        return error;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxSceneFileBytes) {
        error.message = ec ? "cannot read its size: " + ec.message()
                           : "larger than " + std::to_string(kMaxSceneFileBytes >> 20) + " MiB";
        return error;
    }
    // Binary mode keeps the bytes as they are on disk, so that the offsets in syntax errors match
    // the file.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading through the buffer iterators leaves the stream's state alone, so a failed open still
    // shows here and the empty text is not passed to the parser.
    if (!in.good() && !in.eof()) {
        error.message = "cannot be read";
        return error;
    }
    // Made absolute first: a bare "scene.json" has an empty parent path, which would give the
    // relative maps no folder to start from.
    const std::string folder = std::filesystem::absolute(path, ec).parent_path().string();
    return BuildSceneFromText(text, path, folder, scene, summary);
}

}  // namespace kirohost

// The scene loader's materials: standard materials with their switches, maps and animated values, generic
// materials read only through the host's generic interface, and multi-materials.
#include <filesystem>

#include <stdmat.h>

#include "scene_json/controllers.h"
#include "scene_json/scene_builder.h"

namespace kirohost {

using scene_controllers::Channel;
using scene_controllers::ControllerIfAny;
using scene_fields::Field;

namespace {

// A material class that is neither the standard material nor a multi-material, for a generic material that
// names none.
const Class_ID kDefaultGenericClass(0x5A1F6E21, 0x2C8D47B3);

// A colour field: [r, g, b] from 0 to 1, or a controller of colours.
void ReadColourValue(const Field &f, StdMat *m, StdMatValue which, void (StdMat::*set)(Color, TimeValue)) {
    // An object is taken as a controller and handed over by release(); anything else must be a
    // constant, which the given setter stores at time 0.
    if (auto control = ControllerIfAny(f, Channel::Colour)) {
        m->SetController(which, control.release());
    } else {
        (m->*set)(f.Colour(), 0);
    }
}

// The limits bind a constant only. The keys of a controller are checked against the wider range
// that ReadValue uses for Channel::Float.
void ReadFloatValue(const Field &f, double least, double most, StdMat *m, StdMatValue which,
                    void (StdMat::*set)(float, TimeValue)) {
    if (auto control = ControllerIfAny(f, Channel::Float)) {
        m->SetController(which, control.release());
    } else {
        (m->*set)(float(f.Number(least, most)), 0);
    }
}

}  // namespace

// Materials are entered by name as they are read, and a multi-material finds its slots through
// those names, so the order in the file matters: a slot's material must come before the
// multi-material that uses it.
void SceneBuilder::AddMaterial(const Field &f) {
    // Has() is false for anything but an object, so without this check a number or a string would
    // be reported as a material lacking its name.
    if (!f.IsObject()) f.Fail("expected an object, found " + std::string(f.value.type_name()));
    if (!f.Has("name")) f.Fail("a material needs its name");
    const std::string name = f["name"].Name();
    // The names are the keys of the map used for lookup, so a second material of the same name
    // would replace the first there.
    if (materialsByName.count(name)) f["name"].Fail("a material named '" + name + "' is defined already");
    // Without a type the material is a standard one, index 0.
    const size_t type = f.Has("type") ? f["type"].Choice({"standard", "multi", "generic"}) : 0;
    if (type == 1) {
        f.Object({"name", "type", "slots"});
        if (!f.Has("slots")) f.Fail("a multi-material needs its slots");
        const Field slots = f["slots"];
        slots.Array(1000, 1);
        std::vector<Mtl *> subs;
        for (size_t i = 0; i < slots.Size(); ++i) {
            const Field slot = slots[i];
            // A null slot is kept as a null pointer, so the slots after it hold their numbers:
            // [null, "a"] puts a in slot 1.
            subs.push_back(slot.IsNull() ? nullptr : MaterialNamed(slot, "before this multi-material"));
        }
        // Made after every slot has been resolved, so an unknown name fails before the
        // multi-material enters the scene. Its own name is not registered until the end, so it
        // can't be one of its own slots.
        Mtl *multi = scene.AddMultiMaterial(name, {});
        // The number of slots is set first, then each is filled by its index.
        multi->SetNumSubMtls(static_cast<int>(subs.size()));
        for (size_t i = 0; i < subs.size(); ++i) multi->SetSubMtl(static_cast<int>(i), subs[i]);
        materialsByName[name] = multi;
    } else if (type == 2) {
        AddGenericMaterial(f, name);
    } else {
        AddStandardMaterial(f, name);
    }
}

void SceneBuilder::AddStandardMaterial(const Field &f, const std::string &name) {
    // Tested before the general check so that a multi-material whose type was forgotten gets this
    // message instead of "unknown field".
    if (f.Has("slots")) f["slots"].Fail("only a multi-material has slots");
    f.Object({"name", "type", "diffuse", "ambient", "specular", "shininess", "shine_strength", "opacity",
              "self_illumination", "self_illumination_color", "self_illumination_color_on", "shading",
              "transparency_type", "two_sided", "wire", "maps"});
    StdMat *m = scene.AddStandardMaterial(name);
    materialsByName[name] = m;
    // Here and below, a field left out calls no setter, and the material keeps what it was created
    // with.
    if (f.Has("diffuse")) ReadColourValue(f["diffuse"], m, StdMatValue::Diffuse, &StdMat::SetDiffuse);
    if (f.Has("ambient")) ReadColourValue(f["ambient"], m, StdMatValue::Ambient, &StdMat::SetAmbient);
    if (f.Has("specular")) ReadColourValue(f["specular"], m, StdMatValue::Specular, &StdMat::SetSpecular);
    if (f.Has("self_illumination_color")) {
        ReadColourValue(f["self_illumination_color"], m, StdMatValue::SelfIllumColor, &StdMat::SetSelfIllumColor);
        // Giving the colour turns it on by itself. The explicit switch is read afterwards and has
        // the last word: a colour with "self_illumination_color_on": false is stored but off.
        m->SetSelfIllumColorOn(TRUE);
    }
    if (f.Has("self_illumination_color_on"))
        m->SetSelfIllumColorOn(f["self_illumination_color_on"].Boolean() ? TRUE : FALSE);
    if (f.Has("shininess")) ReadFloatValue(f["shininess"], 0, 1, m, StdMatValue::Shininess, &StdMat::SetShininess);
    if (f.Has("shine_strength"))
        ReadFloatValue(f["shine_strength"], 0, 9.99, m, StdMatValue::ShinStr, &StdMat::SetShinStr);
    if (f.Has("opacity")) ReadFloatValue(f["opacity"], 0, 1, m, StdMatValue::Opacity, &StdMat::SetOpacity);
    if (f.Has("self_illumination"))
        ReadFloatValue(f["self_illumination"], 0, 1, m, StdMatValue::SelfIllum, &StdMat::SetSelfIllum);
    if (f.Has("shading")) {
        // In the order of the words given to Choice below, as is the table of transparency types;
        // a word added to one list needs its entry in the other.
        static const int shadings[] = {SHADE_CONST, SHADE_PHONG, SHADE_METAL, SHADE_BLINN};
        m->SetShading(shadings[f["shading"].Choice({"constant", "phong", "metal", "blinn"})]);
    }
    if (f.Has("transparency_type")) {
        static const int types[] = {TRANSP_FILTER, TRANSP_SUBTRACTIVE, TRANSP_ADDITIVE};
        m->SetTransparencyType(types[f["transparency_type"].Choice({"filter", "subtractive", "additive"})]);
    }
    if (f.Has("two_sided")) m->SetTwoSided(f["two_sided"].Boolean() ? TRUE : FALSE);
    if (f.Has("wire")) m->SetWire(f["wire"].Boolean() ? TRUE : FALSE);
    if (f.Has("maps")) {
        const Field maps = f["maps"];
        maps.Object({"diffuse", "opacity", "reflection"});
        const std::pair<const char *, int> channels[] = {{"diffuse", ID_DI}, {"opacity", ID_OP}, {"reflection", ID_RL}};
        // The maps are taken in this fixed order, whatever their order in the file, and so are
        // their entries in summary.mapFiles.
        for (const auto &[key, channel] : channels) {
            if (!maps.Has(key)) continue;
            const Field map = maps[key];
            // A file, or {"file": ..., "on": false} for a map whose channel is switched off.
            if (map.IsObject()) {
                map.Object({"file", "on"});
                if (!map.Has("file")) map.Fail("a map needs its file");
                // A map is on unless the file says otherwise. The same value goes to MapFor for
                // the record and to EnableMap for the material.
                const bool on = !map.Has("on") || map["on"].Boolean();
                m->SetSubTexmap(channel, MapFor(map["file"], name, std::string("the ") + key + " map", on));
                // Called only where "on" is given, and after the map has been put in its channel.
                if (map.Has("on")) m->EnableMap(channel, on ? TRUE : FALSE);
            } else {
                m->SetSubTexmap(channel, MapFor(map, name, std::string("the ") + key + " map", true));
            }
        }
    }
}

// The values are constants only: Colour() and Number() refuse a controller object, unlike the
// readers of the standard material. They are gathered first and passed in one go when the material
// is created.
void SceneBuilder::AddGenericMaterial(const Field &f, const std::string &name) {
    f.Object({"name", "type", "class", "ambient", "diffuse", "transparency", "self_illumination",
              "self_illumination_color", "self_illumination_color_on", "maps"});
    Class_ID cid = kDefaultGenericClass;
    if (f.Has("class")) {
        const Field c = f["class"];
        c.Array(2, 2);
        // Each half of the class is a whole number from 0 to 4294967295, so that it fits 32 bits.
        cid = Class_ID(static_cast<unsigned long>(c[0].Integer(0, 0xFFFFFFFF)),
                       static_cast<unsigned long>(c[1].Integer(0, 0xFFFFFFFF)));
        // Those two classes have their own types in the file, and AddMaterial builds them by other
        // paths.
        if (cid == Class_ID(DMTL_CLASS_ID, 0) || cid == Class_ID(MULTI_CLASS_ID, 0))
            c.Fail("the class of the standard material or of the multi-material is no generic material's");
    }
    Mtl::GenericValues values;
    if (f.Has("ambient")) values.ambient = f["ambient"].Colour();
    if (f.Has("diffuse")) values.diffuse = f["diffuse"].Colour();
    if (f.Has("transparency")) values.transparency = float(f["transparency"].Number(0, 1));
    if (f.Has("self_illumination")) values.selfIllum = float(f["self_illumination"].Number(0, 1));
    if (f.Has("self_illumination_color")) {
        values.selfIllumColor = f["self_illumination_color"].Colour();
        // As with a standard material, the colour turns its switch on and an explicit switch read
        // next overrides it.
        values.selfIllumColorOn = TRUE;
    }
    if (f.Has("self_illumination_color_on"))
        values.selfIllumColorOn = f["self_illumination_color_on"].Boolean() ? TRUE : FALSE;
    Mtl *m = scene.AddGenericMaterial(name, cid, values);
    materialsByName[name] = m;
    if (f.Has("maps")) {
        // Every bitmap sub-map of a generic material counts as a diffuse map; null leaves a slot empty.
        const Field maps = f["maps"];
        maps.Array(32, 1);
        // The position in the list is the sub-map's slot, so a null advances the number without
        // making a bitmap: [null, "b.png"] fills slot 1.
        for (size_t i = 0; i < maps.Size(); ++i)
            if (!maps[i].IsNull())
                m->SetSubTexmap(static_cast<int>(i),
                                MapFor(maps[i], name, "sub-map " + std::to_string(i) + " (a diffuse map)", true));
    }
}

// Each call adds a bitmap to the scene and an entry to the summary, even for a file used before.
// The switch is only recorded here; turning the channel off is the caller's part.
BitmapTex *SceneBuilder::MapFor(const Field &f, const std::string &material, const std::string &which, bool on) {
    // Paths may be longer than other texts, up to 1000 bytes instead of the default 255.
    const std::string file = f.Text(1000);
    if (file.empty()) f.Fail("a map needs a file name");
    std::filesystem::path path(file);
    if (path.is_relative()) path = std::filesystem::path(baseFolder) / path;
    // The path is tidied by its text alone, without looking at the disk: maps/../wood.png becomes
    // wood.png. The host's form of the name goes to the bitmap, while the messages and the summary
    // keep this one.
    const std::optional<std::string> hostPath = HostPathFor(path.lexically_normal().string());
    if (!hostPath) f.Fail("the host cannot name the file " + path.lexically_normal().string());
    // Counted after the checks, so a map that fails them is not included.
    ++summary.maps;
    BitmapTex *map = scene.AddBitmap(*hostPath);
    // The material, the map's description and the JSON pointer are kept with the bitmap, so a
    // later user of the summary can tell which field asked for the file.
    summary.mapFiles.push_back({map, material, which, f.pointer, path.lexically_normal().string(), on});
    return map;
}

// The caller's words end the message, as in: no material named 'a' before this multi-material. An
// unknown name throws, so the lookup is never dereferenced at its end.
Mtl *SceneBuilder::MaterialNamed(const Field &f, const char *where) {
    const std::string name = f.Name();
    auto it = materialsByName.find(name);
    if (it == materialsByName.end()) f.Fail("no material named '" + name + "' " + where);
    return it->second;
}

}  // namespace kirohost

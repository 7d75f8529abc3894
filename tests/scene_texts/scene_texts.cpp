// The generated scene-file texts: each shape repeats one small piece until the text reaches its size.
#include "scene_texts/scene_texts.h"

#include <string>

namespace kiro::bench {

namespace {

// "{<head>" + pieces separated by commas + "<tail>}", about `bytes` long.
std::string Repeated(const std::string &head, const std::string &piece, const std::string &tail, size_t bytes) {
    // With no room for even one piece the result is just head and tail, which may then be longer
    // than bytes.
    std::string text = head;
    text.reserve(bytes + piece.size() + tail.size() + 2);
    bool first = true;
    // The 1 is the comma, so adding a piece keeps the whole text below bytes. With bytes 20 and
    // the piece {} the text grows from 10 to 12 to 15, then stops, and the tail makes it 17.
    while (text.size() + piece.size() + tail.size() + 1 < bytes) {
        if (!first) text += ',';
        text += piece;
        first = false;
    }
    return text + tail;
}

// A name of exactly 255 bytes that begins with a prefix and a number.
std::string LongName(const std::string &prefix, size_t index) {
    std::string name = prefix + std::to_string(index) + "_";
    // Pads a short name and would cut a long one. The underscore ends the number, so different
    // indexes give different names, and a second call with the same index gives the name again for
    // references.
    name.resize(255, 'x');
    return name;
}

// A track in the compact form: each key is an array of its time, ten units after the last, and
// then value, pasted in unquoted. Two keys of "1,2,3" give [0,1,2,3],[10,1,2,3].
std::string Keyed(const char *field, size_t keys, const std::string &value) {
    std::string text = std::string("\"") + field + "\": [";
    for (size_t i = 0; i < keys; ++i) text += (i ? "," : "") + ("[" + std::to_string(i * 10) + "," + value + "]");
    return text + "]";
}

}  // namespace

// The entries leave valid at its default of false.
std::vector<SceneText> HostileShapes(size_t bytes) {
    std::vector<SceneText> shapes;
    shapes.push_back({"empty objects", Repeated("{\"nodes\":[", "{}", "]}", bytes)});
    shapes.push_back({"empty arrays", Repeated("{\"nodes\":[", "[]", "]}", bytes)});
    // The root object and the node list are two levels; 30 more reach the 32 the reader allows.
    std::string deep(30, '[');
    deep += "0" + std::string(30, ']');
    shapes.push_back({"nested 32 deep", Repeated("{\"nodes\":[", deep, "]}", bytes)});
    shapes.push_back({"long array", Repeated("{\"nodes\":[", "0", "]}", bytes)});
    {
        std::string text = "{";
        // The 16 covers a comma, a key with a number of up to nine digits and the closing brace.
        // Below 18 bytes no key is written, and the repeated k0 needs the first one.
        for (size_t i = 0; text.size() + 16 < bytes; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
        shapes.push_back({"many keys", text + "}"});
        // The same keys, the first given again at the end: the reader must still find it.
        shapes.push_back({"a key given twice at the end", text + ",\"k0\":1}"});
    }
    shapes.push_back({"small objects", Repeated("{\"nodes\":[", "{\"a\":0,\"b\":[1],\"c\":{\"d\":2}}", "]}", bytes)});
    // The fixed parts take 19 characters, so 100 bytes give 80 letters and a text of 99. The test
    // keeps the unsigned subtraction from wrapping.
    shapes.push_back({"long string", "{\"nodes\":[],\"x\":\"" + std::string(bytes > 20 ? bytes - 20 : 0, 'a') + "\"}"});
    return shapes;
}

std::vector<SceneText> LimitScenes() {
    std::vector<SceneText> scenes;
    {
        // 9999 dummies in chains of 256 (the deepest a node may lie) and a light that excludes every one.
        std::string text = "{\"nodes\":[";
        std::string exclude;
        for (size_t i = 0; i < 9999; ++i) {
            const std::string name = LongName("Node", i);
            text += "{\"name\":\"" + name + "\",\"type\":\"dummy\"";
            // Nodes 0, 256, 512 and so on start a new chain. Any other node names the one written
            // just before it, so node 255 lies at the 256th level.
            if (i % 256 != 0) text += ",\"parent\":\"" + LongName("Node", i - 1) + "\"";
            text += "},";
            exclude += (i ? ",\"" : "\"") + name + "\"";
        }
        // Each dummy left a comma behind it, so the light must come last to close the list; it is
        // also the 10000th node.
        text += "{\"name\":\"Lamp\",\"type\":\"light\",\"exclude\":[" + exclude + "]}]}";
        scenes.push_back({"10000 nodes 256 deep, an exclusion of 9999", text, true});
    }
    {
        std::string text = "{\"materials\":[";
        for (size_t i = 0; i < 999; ++i)
            text += "{\"name\":\"" + LongName("Mat", i) +
                    "\",\"diffuse\":[0.5,0.25,1],\"specular\":[1,1,1],\"opacity\":0.5,\"shininess\":0.3},";
        // The 1000th material, whose slots name the 999 before it.
        text += "{\"name\":\"Multi\",\"type\":\"multi\",\"slots\":[";
        for (size_t i = 0; i < 999; ++i) text += (i ? ",\"" : "\"") + LongName("Mat", i) + "\"";
        text += "]}],\"nodes\":[]}";
        scenes.push_back({"1000 materials, a multi-material of 999 slots", text, true});
    }
    {
        std::string text = "{\"nodes\":[{\"name\":\"Big\",\"type\":\"mesh\",\"vertices\":[";
        // A grid 256 wide, so that no two vertices coincide: vertex 300 lies at 44,1,0.
        for (size_t i = 0; i < 65535; ++i)
            text += (i ? ",[" : "[") + std::to_string(i % 256) + "," + std::to_string(i / 256) + ",0]";
        text += "],\"faces\":[";
        // The remainder keeps each index within the vertices: the last face is 65534, 0, 255. Its
        // three corners always differ.
        for (size_t i = 0; i < 65535; ++i)
            text += (i ? ",[" : "[") + std::to_string(i) + "," + std::to_string((i + 1) % 65535) + "," +
                    std::to_string((i + 256) % 65535) + "]";
        text += "],\"uvs\":[";
        for (size_t i = 0; i < 65535; ++i) text += i ? ",[0.5,0.25]" : "[0.5,0.25]";
        text += "]}]}";
        scenes.push_back({"a mesh of 65535 vertices and faces", text, true});
    }
    {
        // Controllers give their keys as objects, one per key.
        std::string visibility = "{\"type\":\"linear\",\"keys\":[";
        std::string rotation = "{\"type\":\"tcb\",\"after\":\"cycle\",\"keys\":[";
        // The last key is at 999990, inside the range of 1000000 given below.
        for (size_t i = 0; i < 100000; ++i) {
            const std::string t = std::to_string(i * 10);
            visibility += (i ? ",{\"t\":" : "{\"t\":") + t + ",\"value\":" + (i % 2 ? "0" : "1") + "}";
            rotation += (i ? ",{\"t\":" : "{\"t\":") + t +
                        ",\"value\":[0,0,0.7071068,0.7071068],\"tension\":0.5,\"continuity\":-0.25,\"bias\":0.125,"
                        "\"ease_in\":10,\"ease_out\":20}";
        }
        // Ends after a comma, open for one more member of the node; both scenes add their
        // controller and close the keys, controller, node, list and root.
        const std::string mesh =
            "{\"range\":[0,1000000],\"nodes\":[{\"name\":\"Blink\",\"type\":\"mesh\","
            "\"vertices\":[[0,0,0],[1,0,0],[0,1,0]],\"faces\":[[0,1,2]],";
        scenes.push_back({"a linear visibility of 100000 keys", mesh + "\"visibility\":" + visibility + "]}}]}", true});
        scenes.push_back({"a TCB rotation of 100000 keys", mesh + "\"rotation\":" + rotation + "]}}]}", true});
    }
    scenes.push_back({"a position of 100000 keys",
                      "{\"range\":[0,1000000],\"nodes\":[{\"name\":\"Walker\",\"type\":\"dummy\",\"keys\":{" +
                          Keyed("position", 100000, "1,2,3") + "}}]}",
                      true});
    {
        // As many vertices of 64 links as fit well under the limit.
        constexpr size_t kVertices = 16000;
        std::string text =
            "{\"nodes\":[{\"name\":\"Bone\",\"type\":\"bone\"},{\"name\":\"Skin\",\"type\":\"mesh\","
            "\"vertices\":[";
        for (size_t i = 0; i < kVertices; ++i) text += i ? ",[0,0,0]" : "[0,0,0]";
        text += "],\"faces\":[[0,1,2]],\"skin\":{\"modifier\":\"skin\",\"bones\":[\"Bone\"],\"weights\":[";
        std::string links = "[";
        // 64 weights of 0.015625 add up to exactly 1.
        for (int l = 0; l < 64; ++l) links += l ? ",[0,0.015625]" : "[0,0.015625]";
        links += "]";
        // One list of links per vertex, 834 characters with its comma, so the weights alone take
        // about 13.3 million. Changing the vertex or link count scales this directly.
        for (size_t i = 0; i < kVertices; ++i) text += (i ? "," : "") + links;
        text += "]}}]}";
        scenes.push_back({"a skin of 16000 vertices of 64 links", text, true});
    }
    // Here the limit is in the number, not in the size of the text.
    scenes.push_back({"the longest range", "{\"range\":[0,414720000],\"nodes\":[]}", true});
    return scenes;
}

}  // namespace kiro::bench

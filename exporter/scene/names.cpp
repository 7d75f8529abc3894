// The exporter's name and path routines, and its small comparisons.
#include "scene/names.h"

#include <cstring>

#include <triobj.h>

namespace {

// Cleans names, takes paths apart, converts nodes to triangle objects and makes small numeric
// tests. Each text routine writes to its own static buffer, so results of different routines can
// be nested, but threads would share the buffers. Text is cut to 255 bytes, which leaves room for
// the terminator.
constexpr int TextBufferSize = 256;
constexpr int TextLimit = TextBufferSize - 1;

// Copies at most TextLimit bytes of [text, text + length) into the buffer, terminated.
const char *Keep(char *buffer, const char *text, size_t length) {
    if (length > static_cast<size_t>(TextLimit)) length = TextLimit;
    if (length > 0) std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

}  // namespace

const char *SanitizeName(const char *text) {
    static char buffer[TextBufferSize];
    size_t n = 0;
    if (text) {
        for (; text[n] != '\0' && n < static_cast<size_t>(TextLimit); ++n) {
            char c = text[n];
            if (c == '*') c = '\'';
            else if (static_cast<signed char>(c) < 32) c = '_';
            buffer[n] = c;
        }
    }
    buffer[n] = '\0';
    return buffer;
}

const char *StripDirectory(const char *path) {
    static char buffer[TextBufferSize];
    if (!path) return Keep(buffer, "", 0);
    const char *slash = std::strrchr(path, '\\');
    const char *start = slash ? slash + 1 : path;
    return Keep(buffer, start, std::strlen(start));
}

const char *StripExtension(const char *name) {
    static char buffer[TextBufferSize];
    if (!name) return Keep(buffer, "", 0);
    // The search starts at the front of the text, so "a.b\c.tga" gives "a"; strip the directory
    // first when folders may contain dots.
    const char *dot = std::strchr(name, '.');
    return Keep(buffer, name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
}

const char *GetDirectory(const char *path) {
    static char buffer[TextBufferSize];
    size_t length = path ? std::strlen(path) : 0;
    for (size_t i = length; i-- > 1;) {
        if (path[i] == '\\') return Keep(buffer, path, i + 1);
    }
    return Keep(buffer, "", 0);
}

// A path without a '.' in its file name gets one appended. A path too long for the buffer loses the end
// of its stem, so that the result always ends with the new extension.
const char *ReplaceExtension(const char *path, const char *extension) {
    static char buffer[TextBufferSize];
    if (!path) path = "";
    if (!extension) extension = "";
    size_t stem = std::strlen(path);
    for (size_t i = stem; i-- > 1;) {
        // Stopping at the separator keeps a folder's dot from being taken for the extension:
        // "a.b\c" with "x" becomes "a.b\c.x".
        if (path[i] == '\\') break;
        if (path[i] == '.') {
            stem = i;
            break;
        }
    }
    size_t extensionLength = std::strlen(extension);
    if (extensionLength > static_cast<size_t>(TextLimit) - 1) extensionLength = TextLimit - 1;
    // What is left for the stem after the dot and the extension: a three-letter extension leaves
    // 251, and 251 + 1 + 3 fills the 255 exactly.
    size_t room = static_cast<size_t>(TextLimit) - 1 - extensionLength;
    if (stem > room) stem = room;
    std::memcpy(buffer, path, stem);
    buffer[stem] = '.';
    std::memcpy(buffer + stem + 1, extension, extensionLength);
    buffer[stem + 1 + extensionLength] = '\0';
    return buffer;
}

TriObject *ConvertNodeToTriObject(INode *node, TimeValue t, int &deleteIt) {
    deleteIt = 0;
    if (!node) return nullptr;
    Object *object = node->EvalWorldState(t).obj;
    if (!object || !object->CanConvertToType(triObjectClassID)) return nullptr;
    Object *converted = object->ConvertToType(t, triObjectClassID);
    if (!converted) return nullptr;
    // The conversion may hand back the node's own object, which the caller must not delete; only a
    // different pointer is a temporary.
    deleteIt = converted != object;
    return static_cast<TriObject *>(converted);
}

// The identity gives 1 and so 0 here; negating one row gives -1 and so 1, while negating two
// cancels out.
int IsMirrored(const Matrix3 &m) { return ((m.GetRow(0) ^ m.GetRow(1)) % m.GetRow(2)) < 0.0f ? 1 : 0; }

int BitIndex(uint32_t value) {
    // Clearing the lowest set bit leaves zero only for a power of two: 12 & 11 is 8, so 12 is
    // turned away, while 8 goes on to give 3. A result of 0 can also mean the value 1.
    if (value == 0 || (value & (value - 1)) != 0) return 0;
    int index = 0;
    while ((value >>= 1) != 0) ++index;
    return index;
}

int QuaternionsEqual(const Quaternion &a, const Quaternion &b) {
    // A NaN component makes the test fail, even against itself, and q and -q count as different
    // although they describe the same rotation.
    return a.x - b.x == 0.0f && a.y - b.y == 0.0f && a.z - b.z == 0.0f && a.w - b.w == 0.0f;
}

int VectorsEqual(const Vector3 &a, const Vector3 &b) {
    return a.x - b.x == 0.0f && a.y - b.y == 0.0f && a.z - b.z == 0.0f;
}

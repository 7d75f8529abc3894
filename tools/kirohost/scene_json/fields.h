// The scene loader's reading of JSON values: each value with its JSON pointer, so that every check can name
// the field it read, and the checks themselves (kinds, ranges, lengths, unknown fields).
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "counted.h"

#include <color.h>
#include <point3.h>
#include <quat.h>

namespace kirohost::scene_fields {

using json = nlohmann::json;

// A field that breaks the schema: its JSON pointer and what is wrong.
struct SchemaError {
    std::string pointer;
    std::string message;
};

// Times are host ticks in 32 bits.
constexpr int64_t kTimeLimit = INT32_MAX;

// One value of the document with its JSON pointer.
struct Field {
    const json &value;
    std::string pointer;

    [[noreturn]] void Fail(const std::string &message) const {
        throw SchemaError{pointer.empty() ? "/" : pointer, message};
    }

    bool Has(const char *key) const { return value.is_object() && value.contains(key); }
    Field operator[](const char *key) const { return Field{value.at(key), pointer + "/" + Escape(key)}; }
    Field operator[](size_t i) const { return Field{value.at(i), pointer + "/" + std::to_string(i)}; }
    Field operator[](int i) const { return (*this)[static_cast<size_t>(i)]; }
    size_t Size() const { return value.size(); }
    bool IsNull() const { return value.is_null(); }
    bool IsNumber() const { return value.is_number(); }
    bool IsObject() const { return value.is_object(); }
    bool IsString() const { return value.is_string(); }
    bool IsArray() const { return value.is_array(); }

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
            bool known = false;
            for (const char *k : keys) known = known || item.key() == k;
            if (!known) throw SchemaError{pointer + "/" + Escape(item.key()), "unknown field"};
        }
        return *this;
    }
    void Array(size_t most, size_t least = 0) const {
        if (!value.is_array()) Fail("expected an array, found " + std::string(value.type_name()));
        if (least == most && value.size() != most)
            Fail("exactly " + Counted(most, "entry", "entries") + ", found " + std::to_string(value.size()));
        if (value.size() > most)
            Fail("at most " + Counted(most, "entry", "entries") + ", found " + std::to_string(value.size()));
        if (value.size() < least)
            Fail("at least " + Counted(least, "entry", "entries") + ", found " + std::to_string(value.size()));
    }
    double Number(double least, double most) const {
        if (!value.is_number()) Fail("expected a number, found " + std::string(value.type_name()));
        const double v = value.get<double>();
        if (!std::isfinite(v) || v < least || v > most)
            Fail("expected a number from " + Short(least) + " to " + Short(most) + ", found " + value.dump());
        return v;
    }
    int64_t Integer(int64_t least, int64_t most) const {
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
    int32_t Time() const { return static_cast<int32_t>(Integer(-kTimeLimit, kTimeLimit)); }
    bool Boolean() const {
        if (!value.is_boolean()) Fail("expected true or false, found " + std::string(value.type_name()));
        return value.get<bool>();
    }
    std::string Text(size_t most = 255) const {
        if (!value.is_string()) Fail("expected a string, found " + std::string(value.type_name()));
        const std::string &s = value.get_ref<const std::string &>();
        if (s.size() > most) Fail("at most " + std::to_string(most) + " bytes, found " + std::to_string(s.size()));
        if (s.find('\0') != std::string::npos) Fail("a text may not hold a zero byte");
        return s;
    }
    std::string Name() const {
        std::string s = Text();
        if (s.empty()) Fail("a name may not be empty");
        return s;
    }
    // One of the words listed, as its index.
    size_t Choice(std::initializer_list<const char *> words) const {
        const std::string s = Text();
        size_t i = 0;
        std::string list;
        for (const char *w : words) {
            if (s == w) return i;
            list += (i ? ", \"" : "\"") + std::string(w) + "\"";
            ++i;
        }
        Fail("expected one of " + list + ", found \"" + s.substr(0, 40) + "\"");
    }
    // The components of a vector are read in order, so that of several bad ones the first is named (the
    // arguments of one call are read in no set order).
    Point3 Vector(double limit = 1e7) const {
        Array(3, 3);
        const double x = (*this)[0].Number(-limit, limit);
        const double y = (*this)[1].Number(-limit, limit);
        const double z = (*this)[2].Number(-limit, limit);
        return Point3(x, y, z);
    }
    Color Colour() const {
        Array(3, 3);
        const double r = (*this)[0].Number(0, 1);
        const double g = (*this)[1].Number(0, 1);
        const double b = (*this)[2].Number(0, 1);
        return Color(float(r), float(g), float(b));
    }
    Quat Rotation() const {
        Array(4, 4);
        float xyzw[4];
        for (int i = 0; i < 4; ++i) xyzw[i] = float((*this)[i].Number(-1e3, 1e3));
        Quat q(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        if (length < 1e-6) Fail("a rotation quaternion may not be zero");
        return q.Normalize();
    }

    static std::string Short(double v) {
        std::string s = std::to_string(v);
        while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
            const bool point = s.back() == '.';
            s.pop_back();
            if (point) break;
        }
        return s;
    }
};

}  // namespace kirohost::scene_fields

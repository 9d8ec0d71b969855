/*
 * Turns mask strokes and area edits into JSON objects and back. Mandatory values are written and
 * read unconditionally, while the optional ones of an area edit keep the difference between absent
 * and present in both directions.
 */
#include "StencilCore/model/EditRecords.h"

namespace stencil {

OrderedJson MaskStroke::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["x"] = JsonValue::number(x);
    j["y"] = JsonValue::number(y);
    j["r"] = JsonValue::number(r);
    j["add"] = add;
    return j;
}

MaskStroke MaskStroke::fromJson(const JsonReader& reader) {
    // The first three arguments are all doubles, so swapping two would compile and silently
    // exchange a position with the radius.
    return MaskStroke(reader.required<double>("x"), reader.required<double>("y"), reader.required<double>("r"),
                      reader.required<bool>("add"));
}

OrderedJson AreaEdit::toJson() const {
    OrderedJson j = OrderedJson::object();
    j["x"] = JsonValue::number(x);
    j["y"] = JsonValue::number(y);
    j["tolerance"] = JsonValue::number(tolerance);
    j["maxDrift"] = JsonValue::number(maxDrift);
    // Tests presence, not content: an empty list is still written as an empty array, and below a
    // `smart` of false is written as false. Dropping either would make the edit compare unequal
    // after reading it back.
    if (color) {
        OrderedJson a = OrderedJson::array();
        for (int64_t c : *color) a.push_back(c);
        j["color"] = std::move(a);
    }
    if (kind) j["kind"] = *kind;
    if (points) {
        OrderedJson a = OrderedJson::array();
        for (double p : *points) a.push_back(JsonValue::number(p));
        j["points"] = std::move(a);
    }
    if (radius) j["radius"] = JsonValue::number(*radius);
    if (smart) j["smart"] = *smart;
    if (byHue) j["byHue"] = *byHue;
    if (connected) j["connected"] = *connected;
    return j;
}

AreaEdit AreaEdit::fromJson(const JsonReader& reader) {
    AreaEdit e;
    e.x = reader.required<double>("x");
    e.y = reader.required<double>("y");
    e.tolerance = reader.required<double>("tolerance");
    e.maxDrift = reader.required<double>("maxDrift");
    // The number of entries is not checked here; a list of any length is kept as read.
    if (auto m = reader.optionalMember("color")) e.color = m->array<int64_t>();
    e.kind = reader.optional<std::string>("kind");
    if (auto m = reader.optionalMember("points")) e.points = m->array<double>();
    e.radius = reader.optional<double>("radius");
    e.smart = reader.optional<bool>("smart");
    e.byHue = reader.optional<bool>("byHue");
    e.connected = reader.optional<bool>("connected");
    return e;
}

}  // namespace stencil

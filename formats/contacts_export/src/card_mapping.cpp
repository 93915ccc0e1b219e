/*
 * Carries contact records into cards and back by one table of field rows, which name a property,
 * its types and a component for vCard 4.0 and 3.0. Writing puts values at those standard places;
 * where ComesBackWhole can't vouch for the result, DeviceCard reads its own card back and adds an
 * exact copy of whatever differs. Reading places properties into free rows, settles the "file as"
 * name from FN, and applies the exact copies last, so that they win. A change to how one side
 * places a value has to be matched in the other and in ComesBackWhole.
 */
#include "card_mapping.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base64.h"
#include "kelvo/contacts_export/field_map.h"
#include "ole_date.h"
#include "utf.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export::detail {
namespace bf = backupfile;
namespace {

// ReadCard treats a card as a SIM entry when this property's value is "1"; the entry's address
// type and numbering plan travel as its two parameters.
constexpr std::string_view kSimMark = "X-KELVO-SIM";
// ExactText looks just at whether this parameter is there, not at its value: with it the text is
// base64 of UTF-16, low byte first, without it an escaped text.
constexpr std::string_view kUtf16Param = "X-KELVO-UTF16";
// On an X-KELVO-<NAME> of an extended text: the property is absent.
constexpr std::string_view kAbsentParam = "X-KELVO-ABSENT";
constexpr std::string_view kAddressTypeParam = "X-ADDRESS-TYPE";
constexpr std::string_view kNumberingPlanParam = "X-NUMBERING-PLAN";

// Properties every card may carry that hold nothing of a contact.
constexpr std::array<std::string_view, 5> kIgnored = {"PRODID", "REV", "UID", "KIND",
                                                      "X-KELVO-SIM"};

// TEL types that say what a number is; a number of one of these kinds
// never lands in a row without that kind.
constexpr std::array<std::string_view, 4> kNumberKinds = {"cell", "fax", "pager", "car"};

std::string Utf8(std::u16string_view text) { return Utf16ToUtf8(text); }

std::u16string Utf16(std::string_view text) {
    std::u16string out;
    Utf8ToUtf16(text, out);  // values were checked when the card was read
    return out;
}

// The pieces are views into `list`, which has to outlive them; an empty list gives no type, not
// one empty type. "home,fax" gives "home" and "fax".
std::vector<std::string_view> Types(std::string_view list) {
    std::vector<std::string_view> types;
    if (list.empty()) return types;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        types.push_back(list.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return types;
}

const VCardPlace& PlaceOf(const FieldRow& row, VCardVersion version) {
    return version == VCardVersion::V4 ? row.vcard4 : row.vcard3;
}

// Works by address, so `row` has to be a reference into the table itself; a copy of a row would
// give a meaningless index.
std::size_t RowIndex(const FieldRow& row) {
    return static_cast<std::size_t>(&row - FieldMap().data());
}

// ExactPropertyName of every row, by row.
const std::vector<std::string>& ExactNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const FieldRow& row : FieldMap()) all.push_back(ExactPropertyName(row));
        return all;
    }();
    return names;
}

// ---- values of a record, by row ----

std::u16string& TextOf(bf::DeviceContactRecord& record, std::size_t field) {
    // Text fields are numbered from 1 and stored from 0: field 25, the "file as" name, is
    // texts[24], as other places here write it.
    return record.texts[field - 1];
}

bf::ExtendedValue& ExtendedOf(bf::DeviceContactRecord& record, const FieldRow& row) {
    return record.extended[row.index];
}

double& DateOf(bf::DeviceContactRecord& record, const FieldRow& row) {
    return row.index == 1 ? record.firstDate : record.secondDate;
}

bool IsStreamRow(const FieldRow& row) {
    return row.kind == FieldKind::Extended &&
           bf::IsStreamProperty(bf::kExtendedProperties[row.index]);
}

// Whether the row's value in `a` and in `b` is the same, to the bit.
bool SameValue(const FieldRow& row, const bf::DeviceContactRecord& a,
               const bf::DeviceContactRecord& b) {
    switch (row.kind) {
        case FieldKind::Text:
            return a.texts[row.index - 1] == b.texts[row.index - 1];
        case FieldKind::Date: {
            const double x = row.index == 1 ? a.firstDate : a.secondDate;
            const double y = row.index == 1 ? b.firstDate : b.secondDate;
            // Compares the bits, since 0.0 == -0.0 would hide a difference and a NaN would never
            // equal itself.
            return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
        }
        case FieldKind::Extended: {
            const bf::ExtendedValue& x = a.extended[row.index];
            const bf::ExtendedValue& y = b.extended[row.index];
            return x.present == y.present && x.text == y.text && x.bytes == y.bytes;
        }
        case FieldKind::Item:
            return a.itemValue == b.itemValue;
        default:
            return true;
    }
}

// ---- writing ----

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view head, std::size_t at = 0) {
    if (bytes.size() < at + head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (bytes[at + i] != static_cast<unsigned char>(head[i])) return false;
    return true;
}

struct PictureKind {
    std::string_view mime;   // empty: not a picture other programs show
    std::string_view type3;  // its TYPE in vCard 3.0
};

PictureKind KindOfPicture(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return {"image/png", "PNG"};
    if (StartsWith(bytes, "\xff\xd8\xff")) return {"image/jpeg", "JPEG"};
    if (StartsWith(bytes, "GIF8")) return {"image/gif", "GIF"};
    // Two letters alone prove little, so a bitmap also has to be longer than 14 bytes. Data that
    // matches nothing gets an empty kind, and AddRow then writes it under its row's exact name in
    // place of PHOTO.
    if (StartsWith(bytes, "BM") && bytes.size() > 14) return {"image/bmp", "BMP"};
    return {};
}

std::string_view StreamMime(std::span<const std::uint8_t> bytes) {
    const PictureKind picture = KindOfPicture(bytes);
    if (!picture.mime.empty()) return picture.mime;
    if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WAVE", 8)) return "audio/wav";
    return "application/octet-stream";
}

// Where a card's properties go as they are made: into a Card, when it is
// kept to be read back, else straight into its lines (CardLines). Both take
// Add(name, value) and AddWith(name, fill), and the parameters of what
// they give back.
class IntoCard {
public:
    explicit IntoCard(Card& card) : card_(card) {}
    Property& Add(std::string_view name, std::string value) {
        return card_.Add(name, std::move(value));
    }
    template <typename Fill>
    Property& AddWith(std::string_view name, Fill&& fill) {
        std::string value;
        fill(value);
        return card_.Add(name, std::move(value));
    }

private:
    Card& card_;
};

// 4.0 carries a stream as one data URI, "data:image/png;base64," and then the symbols, where the
// kind is part of the value. 3.0 has the bare symbols with ENCODING=b, and a TYPE when `type3` is
// given. DecodeStream reads both forms back.
template <typename Sink>
void AddStream(Sink& card, std::string_view name, std::span<const std::uint8_t> bytes,
               std::string_view mime, std::string_view type3, VCardVersion version) {
    if (version == VCardVersion::V4) {
        card.AddWith(name, [&](std::string& value) {
            value.append("data:").append(mime).append(";base64,");
            AppendBase64(bytes, value);
        });
        return;
    }
    auto& property = card.AddWith(name, [&](std::string& value) { AppendBase64(bytes, value); });
    property.Add("ENCODING", "b");
    if (!type3.empty()) property.Add("TYPE", type3);
}

template <typename Params>
void AddTypes(Params& property, std::string_view types) {
    if (types.empty()) return;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = types.find(',', start);
        property.Add("TYPE", types.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

// A text as the value of an X-KELVO-<NAME> property: escaped when that
// gives it back whole, else its UTF-16 code units in base64.
template <typename Sink>
void AddExactText(Sink& card, std::string_view name, std::u16string_view text) {
    // Two things can go wrong: a lone surrogate has no UTF-8 form, and the text may change on its
    // way through EscapeText and UnescapeText. Either one sends it to the base64 form.
    bool exact = true;
    const std::string utf8 = Utf16ToUtf8(text, &exact);
    std::string escaped = EscapeText(utf8);
    if (exact && UnescapeText(escaped) == utf8) {
        card.Add(name, std::move(escaped));
        return;
    }
    // Low byte first, the order in which ExactText puts the units together again: u'A' is 41 00
    // and becomes "QQA=".
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    card.Add(name, Base64Encode(bytes)).Add(kUtf16Param, "1");
}

// 17 significant digits are enough for a finite double to be read back to the same bits: 0.1 is
// written as 0.10000000000000001. The longest such text, with sign and exponent, fits the 40
// characters.
std::string ExactNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Writes the row under its own exact name even when the value is empty or zero: the copy is there
// to replace what the reader took from a standard place, and that may be a text where the record
// has none.
void AddExact(Card& card, const FieldRow& row, const bf::DeviceContactRecord& record,
              VCardVersion version) {
    IntoCard into(card);
    const std::string& name = ExactNames()[RowIndex(row)];
    switch (row.kind) {
        case FieldKind::Text:
            AddExactText(into, name, record.texts[row.index - 1]);
            break;
        case FieldKind::Date:
            card.Add(name, ExactNumber(row.index == 1 ? record.firstDate : record.secondDate));
            break;
        case FieldKind::Item:
            card.Add(name, std::to_string(record.itemValue));
            break;
        case FieldKind::Extended: {
            const bf::ExtendedValue& value = record.extended[row.index];
            // A stream, a present text and an absent text are told apart, since a property that is
            // present but empty differs from one that is absent. An absent one is an empty value
            // with a marker parameter, which ApplyExact tests before it reads the text.
            if (IsStreamRow(row))
                AddStream(into, name, value.bytes, StreamMime(value.bytes), {}, version);
            else if (value.present)
                AddExactText(into, name, value.text);
            else
                card.Add(name, "").Add(kAbsentParam, "1");
            break;
        }
        default:
            break;
    }
}

// The text rows that fill the components of a structured property (N, ORG,
// ADR with its types), by version: found once for all cards.
const std::vector<const FieldRow*>& StructuredRows(VCardVersion version, std::string_view property,
                                                   std::string_view types) {
    struct Filled {
        VCardVersion version;
        std::string_view property;
        std::string_view types;
        std::vector<const FieldRow*> rows;
    };
    // Built on first use and kept for good, so the reference handed out stays valid; CardSteps
    // keeps its address. Rows are grouped by version, property and types, so addresses of
    // different types get a list each.
    static const std::vector<Filled> index = [] {
        std::vector<Filled> all;
        for (const VCardVersion each : {VCardVersion::V4, VCardVersion::V3}) {
            for (const FieldRow& row : FieldMap()) {
                const VCardPlace& place = PlaceOf(row, each);
                if (row.kind != FieldKind::Text) continue;
                auto at = std::find_if(all.begin(), all.end(), [&](const Filled& entry) {
                    return entry.version == each && entry.property == place.property &&
                           entry.types == place.types;
                });
                if (at == all.end())
                    at = all.insert(all.end(), Filled{each, place.property, place.types, {}});
                at->rows.push_back(&row);
            }
        }
        return all;
    }();
    static const std::vector<const FieldRow*> none;
    const auto found = std::find_if(index.begin(), index.end(), [&](const Filled& entry) {
        return entry.version == version && entry.property == property && entry.types == types;
    });
    return found == index.end() ? none : found->rows;
}

// A structured property from the rows that fill its components.
template <typename Sink>
void AddStructured(Sink& card, const bf::DeviceContactRecord& record, VCardVersion version,
                   std::string_view property, std::string_view types, std::size_t components,
                   bool always, const std::vector<const FieldRow*>& rows) {
    constexpr std::size_t kMostComponents = 7;  // ADR
    // Null stays where no row fills a component; its place in the value is then empty, but the ';'
    // is still written so that later components keep their position.
    std::array<const std::u16string*, kMostComponents> parts{};
    components = std::min(components, kMostComponents);
    bool any = false;
    for (const FieldRow* row : rows) {
        const std::u16string& text = record.texts[row->index - 1];
        const auto component = static_cast<std::size_t>(PlaceOf(*row, version).component);
        if (component < components) parts[component] = &text;
        any = any || !text.empty();
    }
    // A property with nothing but empty components is left out, unless the caller insists, as it
    // does for N in 3.0.
    if (!any && !always) return;
    const bool org = property == "ORG";
    auto& added = card.AddWith(property, [&](std::string& value) {
        // The function may be handed a value that already holds text, so the place where its own
        // part starts is noted for the cut below.
        const std::size_t start = value.size();
        // Where each component's text ends in the value.
        std::array<std::size_t, kMostComponents> ends{};
        for (std::size_t i = 0; i < components; ++i) {
            if (i != 0) value += ';';
            if (parts[i]) AppendEscapedUtf16(*parts[i], value);
            ends[i] = value.size();
        }
        // ORG keeps only the components it has.
        if (!org) return;
        // A component that added just its ';' ends one past the one before. "Acme;" has ends 4 and
        // 5, so `kept` drops to 1 and the value is cut to "Acme". An empty first component before
        // a filled one stays: ";Sales" has ends 0 and 6.
        std::size_t kept = components;
        while (kept > 1 && ends[kept - 1] == ends[kept - 2] + 1) --kept;
        value.resize(kept == 0 ? start : ends[kept - 1]);
    });
    AddTypes(added, types);
}

// Splits first and escapes each piece afterwards, so the commas between categories stay
// separators. Spaces around a piece go: "Friends, Work" becomes "Friends,Work", and JoinList puts
// the space back on reading.
std::string CategoriesValue(std::u16string_view text) {
    std::string value;
    const std::string utf8 = Utf8(text);
    std::size_t start = 0;
    // With <= a text that ends in a comma still yields its last, empty piece.
    while (start <= utf8.size()) {
        std::size_t comma = utf8.find(',', start);
        if (comma == std::string::npos) comma = utf8.size();
        std::string_view piece = std::string_view(utf8).substr(start, comma - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        // `start` covers an empty first piece: ",a" has written nothing yet when the loop gets to
        // "a", but needs its comma.
        if (!value.empty() || start != 0) value += ',';
        value += EscapeText(piece);
        start = comma + 1;
    }
    return value;
}

template <typename Sink>
void AddRow(Sink& card, const FieldRow& row, const bf::DeviceContactRecord& record,
            VCardVersion version) {
    const VCardPlace& place = PlaceOf(row, version);
    const auto escaped = [](std::u16string_view text) {
        return [text](std::string& value) { AppendEscapedUtf16(text, value); };
    };
    switch (row.kind) {
        case FieldKind::Text: {
            const std::u16string& text = record.texts[row.index - 1];
            // Rows with a component go out through AddStructured, and FN is made by AddProperties
            // before the rows; writing them here would give the card a second copy.
            if (text.empty() || place.component >= 0 || place.property == "FN") return;
            if (place.property == "CATEGORIES") {
                card.Add("CATEGORIES", CategoriesValue(text));
                return;
            }
            auto& property = card.AddWith(place.property, escaped(text));
            AddTypes(property, place.types);
            // RELATED is taken for a URI unless VALUE says otherwise, and this row holds free
            // text.
            if (place.property == "RELATED") property.Add("VALUE", "text");
            return;
        }
        case FieldKind::Date: {
            const double date = row.index == 1 ? record.firstDate : record.secondDate;
            if (date == bf::kNoDate) return;
            const auto text = FormatOleDate(
                date, version == VCardVersion::V4 ? DateStyle::Basic : DateStyle::Extended);
            // A date that FormatOleDate can't express is left out here; ComesBackWhole meets the
            // same failure and has DeviceCard add the exact number.
            if (text) card.Add(place.property, *text);
            return;
        }
        case FieldKind::Item:
            if (record.itemValue != 0) card.Add(place.property, std::to_string(record.itemValue));
            return;
        case FieldKind::Extended: {
            const bf::ExtendedValue& value = record.extended[row.index];
            if (IsStreamRow(row)) {
                if (value.bytes.empty()) return;
                const PictureKind picture = KindOfPicture(value.bytes);
                // PHOTO is kept for data recognised as a picture. Other bytes in that row go under
                // the exact name, which is read back through ApplyExact, so they survive without
                // being offered to other programs as a picture.
                if (place.property == "PHOTO" && !picture.mime.empty())
                    AddStream(card, "PHOTO", value.bytes, picture.mime, picture.type3, version);
                else
                    AddStream(card, ExactNames()[RowIndex(row)], value.bytes,
                              StreamMime(value.bytes), {}, version);
                return;
            }
            if (!value.present) return;
            // Such a name means something to this program alone, so the text is written in the
            // exact form, with base64 where escaping would lose something.
            if (place.property.starts_with("X-KELVO-")) {
                AddExactText(card, place.property, value.text);
                return;
            }
            AddTypes(card.AddWith(place.property, escaped(value.text)), place.types);
            return;
        }
        default:
            return;
    }
}

// What a card of one version is made of, in order: rows written on their
// own, and structured properties from the rows of their components.
struct CardStep {
    const FieldRow* row = nullptr;  // null: a structured property
    std::string_view property;
    std::string_view types;
    std::size_t components = 0;
    const std::vector<const FieldRow*>* rows = nullptr;
};

const std::vector<CardStep>& CardSteps(VCardVersion version) {
    const auto make = [](VCardVersion each) {
        std::vector<CardStep> steps;
        std::vector<std::string_view> structuredDone;
        for (const FieldRow& row : FieldMap()) {
            if (row.kind == FieldKind::SimName || row.kind == FieldKind::SimNumber ||
                row.kind == FieldKind::SimAddressType || row.kind == FieldKind::SimNumberingPlan)
                continue;
            const VCardPlace& place = PlaceOf(row, each);
            if (place.component >= 0) {
                if (place.property == "N") continue;
                // Addresses share the property ADR and differ in their types, so the types are
                // their key; other structured properties go by name. The property is written where
                // its first row stands in the table, and later rows of the same key add no step.
                const std::string_view key = place.property == "ADR" ? place.types : place.property;
                if (std::find(structuredDone.begin(), structuredDone.end(), key) !=
                    structuredDone.end())
                    continue;
                structuredDone.push_back(key);
                steps.push_back({nullptr, place.property, place.types,
                                 std::size_t{place.property == "ADR" ? 7u : 2u},
                                 &StructuredRows(each, place.property, place.types)});
                continue;
            }
            steps.push_back({&row, {}, {}, 0, nullptr});
        }
        return steps;
    };
    static const std::vector<CardStep> v4 = make(VCardVersion::V4);
    static const std::vector<CardStep> v3 = make(VCardVersion::V3);
    return version == VCardVersion::V4 ? v4 : v3;
}

// The card's properties from the record's values at their standard places.
template <typename Sink>
void AddProperties(Sink& card, const bf::DeviceContactRecord& record, VCardVersion version) {
    const std::u16string& fileAs = record.texts[24];
    // FN serves two purposes: the name other programs show, and the carrier of a "file as" name
    // that differs from the default. For Jane Doe the default is "Doe, Jane", and FN is then "Jane
    // Doe"; with "file as" set to "Boss", FN is "Boss". ReadCard undoes this choice with the same
    // two functions.
    const bool plainFileAs = fileAs.empty() || fileAs == DefaultFileAs(record);
    const std::u16string fn = plainFileAs ? DisplayName(record) : fileAs;
    card.AddWith("FN", [&](std::string& value) { AppendEscapedUtf16(fn, value); });
    static const std::vector<const FieldRow*>& nameRowsV4 =
        StructuredRows(VCardVersion::V4, "N", "");
    static const std::vector<const FieldRow*>& nameRowsV3 =
        StructuredRows(VCardVersion::V3, "N", "");
    // 3.0 requires N, so it is written even with five empty components; 4.0 leaves it out when
    // there is no name.
    AddStructured(card, record, version, "N", "", 5, version == VCardVersion::V3,
                  version == VCardVersion::V4 ? nameRowsV4 : nameRowsV3);
    for (const CardStep& step : CardSteps(version)) {
        if (step.row)
            AddRow(card, *step.row, record, version);
        else
            AddStructured(card, record, version, step.property, step.types, step.components, false,
                          *step.rows);
    }
}

// ---- reading ----

using Reading = Placing;

bool Free(const Reading& reading, const FieldRow& row) { return reading.Free(row); }

// A place of the table with its TYPE values taken apart, found by its
// property: resolved once for all cards.
struct IndexedPlace {
    // `row` points into the table. With 64 type names or fewer, matching goes by the bit fields
    // below; the lists serve otherwise, and the size of `types` is also what ChooseRow ranks by.
    const FieldRow* row;
    std::vector<std::string_view> types;
    std::array<bool, kNumberKinds.size()> kinds{};  // which number kinds its types name
    // The same as bits of the TYPE values the table names (TypeNames).
    std::uint64_t typeBits = 0;
    std::uint64_t kindBits = 0;
    std::uint64_t kindMask = 0;  // the bits of every number kind
};

// Every TYPE value the table names, the number kinds among them, each a bit
// of a property's TYPE values (when they are 64 at most).
const std::vector<std::string_view>& TypeNames() {
    // The number kinds come first, so they have bits 0 to 3: cell 1, fax 2, pager 4, car 8. The
    // other names follow as the table first mentions them, and the order stays fixed because the
    // list is built once.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all(kNumberKinds.begin(), kNumberKinds.end());
        for (const FieldRow& row : FieldMap())
            for (const VCardPlace* place : {&row.vcard4, &row.vcard3})
                for (const std::string_view type : Types(place->types))
                    if (std::find(all.begin(), all.end(), type) == all.end()) all.push_back(type);
        return all;
    }();
    return names;
}

// TypeBit and TypeBitsOf shift by an index into the list, which is undefined from 64 on, so
// callers ask this first and otherwise compare texts.
bool TypeBitsServe() { return TypeNames().size() <= 64; }

std::uint64_t TypeBit(std::string_view type) {
    const auto& names = TypeNames();
    const auto at = std::find(names.begin(), names.end(), type);
    return at == names.end() ? 0 : std::uint64_t{1} << (at - names.begin());
}

// Which of the table's TYPE values a property has, ignoring case.
std::uint64_t TypeBitsOf(const Property& property) {
    const auto& names = TypeNames();
    std::uint64_t bits = 0;
    for (const Parameter& param : property.params) {
        if (std::string_view(param.name) != "TYPE") continue;
        for (const std::string& value : param.values)
            for (std::size_t i = 0; i < names.size(); ++i)
                if (EqualsIgnoringCase(value, names[i])) bits |= std::uint64_t{1} << i;
    }
    return bits;
}

const std::vector<IndexedPlace>& PlacesOf(std::string_view property) {
    static const std::vector<std::pair<std::string_view, std::vector<IndexedPlace>>> index = [] {
        std::vector<std::pair<std::string_view, std::vector<IndexedPlace>>> all;
        // In table order, each row's 4.0 place before its 3.0 one.
        for (const FieldRow& row : FieldMap()) {
            if (row.kind == FieldKind::SimName || row.kind == FieldKind::SimNumber) continue;
            for (const VCardPlace* place : {&row.vcard4, &row.vcard3}) {
                // Places with a component are filled by ReadStructured instead. A row whose two
                // versions use the same property is listed twice under it, and both entries lead
                // to the same row.
                if (place->component >= 0) continue;
                IndexedPlace indexed{&row, Types(place->types), {}};
                for (std::size_t k = 0; k < kNumberKinds.size(); ++k)
                    indexed.kinds[k] = place->types.find(kNumberKinds[k]) != std::string_view::npos;
                if (TypeBitsServe()) {
                    for (const std::string_view type : indexed.types)
                        indexed.typeBits |= TypeBit(type);
                    for (std::size_t k = 0; k < kNumberKinds.size(); ++k) {
                        if (indexed.kinds[k]) indexed.kindBits |= TypeBit(kNumberKinds[k]);
                        indexed.kindMask |= TypeBit(kNumberKinds[k]);
                    }
                }
                auto at = std::find_if(all.begin(), all.end(), [&](const auto& entry) {
                    return entry.first == place->property;
                });
                if (at == all.end()) at = all.insert(all.end(), {place->property, {}});
                at->second.push_back(std::move(indexed));
            }
        }
        return all;
    }();
    static const std::vector<IndexedPlace> none;
    for (const auto& [name, places] : index)
        if (name == property) return places;
    return none;
}

// `kinds`: which number kinds the property's types name (none but for TEL),
// found once for all its places.
bool PlaceMatches(const IndexedPlace& place, const Property& property,
                  const std::array<bool, kNumberKinds.size()>& kinds) {
    // The property has to have each type of the place and may have more, except for number kinds:
    // one that the place doesn't name rules it out. The bit test in ChooseRow decides by the same
    // rule and has to be kept in step.
    for (const std::string_view type : place.types)
        if (!property.HasType(type)) return false;
    for (std::size_t k = 0; k < kNumberKinds.size(); ++k)
        if (!place.kinds[k] && kinds[k]) return false;
    return true;
}

// The free row a non-structured property lands in, or null: the rows it
// matches, those with the most types first, then in table order.
const FieldRow* ChooseRow(const Reading& reading, const Property& property) {
    const FieldRow* best = nullptr;
    std::size_t bestTypes = 0;
    const std::vector<IndexedPlace>& places = PlacesOf(property.name);
    if (places.empty()) return nullptr;
    const bool tel = std::string_view(property.name) == "TEL";
    // The property's types taken apart once for all its places.
    const bool bits = TypeBitsServe();
    const std::uint64_t has = bits ? TypeBitsOf(property) : 0;
    const std::uint64_t hasKinds = tel ? has & places.front().kindMask : 0;
    std::array<bool, kNumberKinds.size()> kinds{};
    if (tel && !bits)
        for (std::size_t k = 0; k < kNumberKinds.size(); ++k)
            kinds[k] = property.HasType(kNumberKinds[k]);
    for (const IndexedPlace& place : places) {
        if (!Free(reading, *place.row)) continue;
        // Say a TEL has the types home and fax: a place typed home alone passes the first test,
        // but the fax bit, 2, is not in its kindBits, so it is refused. A place typed home and fax
        // passes both. For properties other than TEL `hasKinds` is 0 and the second test holds by
        // itself.
        const bool matches = bits
                                 ? (place.typeBits & ~has) == 0 && (hasKinds & ~place.kindBits) == 0
                                 : PlaceMatches(place, property, kinds);
        if (!matches) continue;
        // The strict comparison leaves a tie to the earlier row; `!best` lets a place without
        // types win when nothing else has matched so far.
        if (!best || place.types.size() > bestTypes) {
            best = place.row;
            bestTypes = place.types.size();
        }
    }
    return best;
}

// Numbers that match no free row of their own go to the first free one of
// these, so a second mobile number is kept.
const FieldRow* OverflowNumberRow(const Reading& reading, const Property& property) {
    // Text fields in the order they are tried; 0 stands for the extended row 9, which isn't a text
    // field.
    static constexpr std::array<std::size_t, 9> kVoice = {11, 12, 14, 13, 15, 20, 18, 42, 0};
    static constexpr std::array<std::size_t, 2> kFax = {17, 16};
    std::span<const std::size_t> order = kVoice;
    // A fax number is offered the fax rows alone, so it can't end up as a voice number, and a
    // pager number gets no substitute row: it is given back as unplaced.
    if (property.HasType("fax")) order = kFax;
    if (property.HasType("pager")) return nullptr;
    for (const std::size_t field : order) {
        const FieldRow* row =
            field == 0 ? FindRow(FieldKind::Extended, 9) : FindRow(FieldKind::Text, field);
        if (row && Free(reading, *row)) return row;
    }
    return nullptr;
}

void SetRowText(Reading& reading, const FieldRow& row, std::string_view utf8) {
    // Taken whatever the text is, so a component read as empty occupies its row just as a filled
    // one does.
    reading.Take(row);
    // Values were checked when the card was read.
    if (row.kind == FieldKind::Text) {
        Utf8ToUtf16(utf8, TextOf(reading.record, row.index));
    } else if (row.kind == FieldKind::Extended) {
        bf::ExtendedValue& value = ExtendedOf(reading.record, row);
        value.present = true;
        Utf8ToUtf16(utf8, value.text);
    }
}

std::optional<std::vector<std::uint8_t>> DecodeStream(const Property& property) {
    // The ENCODING parameter decides first, whatever the value looks like. Next comes a data URI,
    // which has to say base64, and then the bare value of an X-KELVO- property. Anything else
    // gives none, and the property ends up in the report as left out.
    for (const std::string_view encoding : property.Values("ENCODING"))
        if (EqualsIgnoringCase(encoding, "b") || EqualsIgnoringCase(encoding, "base64"))
            return Base64Decode(property.value);
    const std::string_view value = property.value;
    if (value.size() > 5 && EqualsIgnoringCase(value.substr(0, 5), "data:")) {
        const std::size_t comma = value.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        // The head alone is put in lower case for the test; base64 itself depends on case and is
        // decoded from the untouched value.
        const std::string head = LowerCase(value.substr(0, comma));
        if (!head.ends_with(";base64")) return std::nullopt;
        return Base64Decode(value.substr(comma + 1));
    }
    if (property.name.starts_with("X-KELVO-")) return Base64Decode(value);
    return std::nullopt;  // a link to a picture elsewhere
}

std::optional<std::u16string> ExactText(const Property& property) {
    if (property.Values(kUtf16Param).empty()) return Utf16(UnescapeText(property.value));
    const auto bytes = Base64Decode(property.value);
    // Two bytes make one unit, so an odd count can't be right, and the property is refused as a
    // whole.
    if (!bytes || bytes->size() % 2 != 0) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i < bytes->size(); i += 2)
        text.push_back(static_cast<char16_t>((*bytes)[i] | (*bytes)[i + 1] << 8));
    // The store keeps texts up to their first zero: no text holds one.
    if (text.find(u'\0') != std::u16string::npos) return std::nullopt;
    return text;
}

// The whole text has to be a number that fits the type: "12a", an empty text and, for the unsigned
// type read here, "-1" give none, as does 4294967296 for 32 bits.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseExactDate(const std::string& text) {
    // strtod gives 0 for an empty text and stops at its end, which would pass the test below.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// An X-KELVO-<NAME> property; false when it names no row.
bool ApplyExact(Reading& reading, const Property& property) {
    // Overwrites the row without asking whether it is free, since an exact copy outranks what the
    // standard place gave. A value that can't be read changes nothing and returns false, which
    // ReadCard reports.
    const auto rows = FieldMap();
    const std::vector<std::string>& names = ExactNames();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const FieldRow& row = rows[r];
        if (row.kind == FieldKind::SimName || row.kind == FieldKind::SimNumber ||
            row.kind == FieldKind::SimAddressType || row.kind == FieldKind::SimNumberingPlan)
            continue;
        if (property.name != names[r]) continue;
        bf::DeviceContactRecord& record = reading.record;
        switch (row.kind) {
            case FieldKind::Text: {
                const auto text = ExactText(property);
                if (!text) return false;
                TextOf(record, row.index) = *text;
                return true;
            }
            case FieldKind::Date: {
                const auto date = ParseExactDate(property.value);
                if (!date) return false;
                DateOf(record, row) = *date;
                return true;
            }
            case FieldKind::Item: {
                const auto item = ParseNumber<std::uint32_t>(property.value);
                if (!item) return false;
                record.itemValue = *item;
                return true;
            }
            case FieldKind::Extended: {
                bf::ExtendedValue& value = ExtendedOf(record, row);
                if (IsStreamRow(row)) {
                    auto bytes = DecodeStream(property);
                    if (!bytes) return false;
                    value.bytes = std::move(*bytes);
                    value.present = !value.bytes.empty();
                    return true;
                }
                if (!property.Values(kAbsentParam).empty()) {
                    value.present = false;
                    value.text.clear();
                    return true;
                }
                const auto text = ExactText(property);
                if (!text) return false;
                value.present = true;
                value.text = *text;
                return true;
            }
            default:
                return false;
        }
    }
    return false;
}

bool IsExactName(std::string_view name) {
    if (!name.starts_with("X-KELVO-")) return false;
    const auto& names = ExactNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The text rows that the components of a structured property fill, by
// property and types, in table order: resolved once for all cards.
struct ComponentRow {
    const FieldRow* row;
    std::size_t component;
};

// Unlike StructuredRows, this list covers both versions at once: a card is read by the same rows
// whichever version it names.
const std::vector<ComponentRow>& ComponentsOf(std::string_view property, std::string_view types) {
    struct Entry {
        std::string_view property;
        std::string_view types;
        std::vector<ComponentRow> rows;
    };
    static const std::vector<Entry> index = [] {
        std::vector<Entry> all;
        for (const FieldRow& row : FieldMap()) {
            if (row.kind != FieldKind::Text) continue;
            // A row whose two places are the same fills its component once,
            // from the first that matches.
            for (const VCardPlace* place : {&row.vcard4, &row.vcard3}) {
                if (place->component < 0) continue;
                auto at = std::find_if(all.begin(), all.end(), [&](const Entry& entry) {
                    return entry.property == place->property && entry.types == place->types;
                });
                if (at == all.end())
                    at = all.insert(all.end(), {place->property, place->types, {}});
                if (at->rows.empty() || at->rows.back().row != &row)
                    at->rows.push_back({&row, static_cast<std::size_t>(place->component)});
            }
        }
        return all;
    }();
    static const std::vector<ComponentRow> none;
    for (const Entry& entry : index)
        if (entry.property == property && entry.types == types) return entry.rows;
    return none;
}

void ReadStructured(Reading& reading, const Property& property, std::string_view types) {
    const std::string_view name = property.name;
    std::vector<std::string_view>& parts = reading.parts;
    // Split while still escaped, so that an escaped semicolon stays inside its component. `parts`
    // and `scratch` are buffers of the reading, used again for the next property.
    SplitEscaped(property.value, ';', parts);
    std::string& text = reading.scratch;
    for (const auto& [row, component] : ComponentsOf(property.name, types)) {
        text.clear();
        if (component < parts.size()) AppendUnescaped(parts[component], text);
        // An address's extended part and post office box join its street.
        if (name == "ADR" && component == 2) {
            // ADR starts with post office box, extended part and street, so "PO 5;Flat 2;Main St
            // 1" gives the street row three lines: Main St 1, Flat 2, PO 5.
            for (const std::size_t extra : {std::size_t{1}, std::size_t{0}}) {
                if (extra >= parts.size() || parts[extra].empty()) continue;
                if (!text.empty()) text += "\r\n";
                AppendUnescaped(parts[extra], text);
            }
        }
        if (name == "ORG" && component == 1) {
            // Units below the second component join it: "Acme;Sales;North" gives "Sales; North".
            for (std::size_t extra = 2; extra < parts.size(); ++extra) {
                text += "; ";
                AppendUnescaped(parts[extra], text);
            }
        }
        SetRowText(reading, *row, text);
    }
}

// The address kind an ADR lands in: its own type when free, else the
// first free of other, home, work.
std::optional<std::string_view> AddressKind(const Reading& reading, const Property& property) {
    // The street row answers for the whole address: ReadStructured takes the rows of a kind
    // together, even those whose component is empty.
    const auto freeKind = [&](std::string_view kind) {
        for (const auto& [row, component] : ComponentsOf("ADR", kind))
            if (component == 2) return Free(reading, *row);
        return false;
    };
    for (const std::string_view kind : {"home", "work", "other"})
        if (property.HasType(kind) && freeKind(kind)) return kind;
    for (const std::string_view kind : {"other", "home", "work"})
        if (freeKind(kind)) return kind;
    return std::nullopt;
}

// Splits before unescaping, so "a\,b,c" gives the two pieces "a,b" and "c" and the text "a,b, c".
std::string JoinList(std::string_view value) {
    std::string joined;
    for (const std::string_view piece : SplitEscaped(value, ',')) {
        if (!joined.empty()) joined += ", ";
        joined += UnescapeText(piece);
    }
    return joined;
}

// A number's text: its value unescaped, without "tel:" in front.
std::string_view NumberText(Reading& reading, const Property& property) {
    const std::string_view value = reading.Unescaped(property.value);
    if (value.size() > 4 && EqualsIgnoringCase(value.substr(0, 4), "tel:")) return value.substr(4);
    return value;
}

std::string NumberValue(const Property& property) {
    std::string value = UnescapeText(property.value);
    if (value.size() > 4 && EqualsIgnoringCase(std::string_view(value).substr(0, 4), "tel:"))
        value.erase(0, 4);
    return value;
}

// Places one property; false when it has none.
bool ReadProperty(Reading& reading, const Property& property) {
    const std::string_view name = property.name;
    if (name == "FN") {
        if (reading.fn) return false;
        reading.fn = UnescapeText(property.value);
        return true;
    }
    if (name == "N") {
        if (reading.sawN) return false;
        reading.sawN = true;
        ReadStructured(reading, property, "");
        return true;
    }
    if (name == "ORG") {
        // The company row shows whether an ORG was read before. What FindRow gives is used without
        // a test, so this field has to stay in the table.
        const FieldRow* company = FindRow(FieldKind::Text, 7);
        if (!Free(reading, *company)) return false;
        ReadStructured(reading, property, "");
        return true;
    }
    if (name == "ADR") {
        const auto kind = AddressKind(reading, property);
        if (!kind) return false;
        ReadStructured(reading, property, *kind);
        return true;
    }
    if (name == "BDAY" || name == "ANNIVERSARY" || name == "X-ANNIVERSARY") {
        // BDAY is date 1; both anniversary names share date 2, so the second of them in one card
        // finds its row taken and is refused.
        const FieldRow* row = FindRow(FieldKind::Date, name == "BDAY" ? 1 : 2);
        const auto date = ParseCalendarDate(property.value);
        if (!date || !Free(reading, *row)) return false;
        reading.Take(*row);
        DateOf(reading.record, *row) = *date;
        return true;
    }
    if (name == "PHOTO") {
        const FieldRow* row = FindRow(FieldKind::Extended, 1);
        auto bytes = DecodeStream(property);
        if (!bytes || !Free(reading, *row)) return false;
        reading.Take(*row);
        bf::ExtendedValue& value = ExtendedOf(reading.record, *row);
        value.bytes = std::move(*bytes);
        value.present = !value.bytes.empty();
        return true;
    }
    if (name == "CATEGORIES") {
        std::u16string& text = TextOf(reading.record, 45);
        const std::u16string more = Utf16(JoinList(property.value));
        // Further CATEGORIES add to the text instead of being refused: "A,B" and then "C" give "A,
        // B, C".
        text += (text.empty() || more.empty() ? u"" : u", ") + more;
        reading.Take(*FindRow(FieldKind::Text, 45));
        return true;
    }
    const FieldRow* row = ChooseRow(reading, property);
    // Reached when no row is free for this child, which is then added to field 44: "A" in the
    // field and "B" in the property give "A, B".
    if (!row && name == "RELATED" && property.HasType("child")) {
        // One text holds all the children.
        std::u16string& children = TextOf(reading.record, 44);
        const std::u16string more = Utf16(UnescapeText(property.value));
        if (!children.empty() && !more.empty()) children += u", ";
        children += more;
        return true;
    }
    if (!row) return false;
    if (name == "TEL") {
        SetRowText(reading, *row, NumberText(reading, property));
    } else if (name == "NICKNAME") {
        SetRowText(reading, *row, JoinList(property.value));
    } else {
        SetRowText(reading, *row, reading.Unescaped(property.value));
    }
    return true;
}

bool IsIgnored(std::string_view name) {
    return std::find(kIgnored.begin(), kIgnored.end(), name) != kIgnored.end();
}

constexpr std::string_view kLabelProperty = "X-ABLABEL";

// The properties as their groups' labels make them; null where a property
// stays as it is. `used` marks the labels that gave their property a place.
std::vector<std::optional<Property>> Relabelled(std::span<const Property> properties,
                                                std::vector<bool>& used) {
    // Sized before the early return, because PlaceProperties looks into `used` for the properties
    // even when the list it gets back is empty.
    used.assign(properties.size(), false);
    // Most cards carry no label: nothing to make.
    if (std::none_of(properties.begin(), properties.end(), [](const Property& property) {
            return property.name == kLabelProperty && !property.group.empty();
        }))
        return {};
    std::vector<std::optional<Property>> relabelled(properties.size());
    for (std::size_t l = 0; l < properties.size(); ++l) {
        const Property& label = properties[l];
        if (label.name != kLabelProperty || label.group.empty()) continue;
        for (std::size_t i = 0; i < properties.size(); ++i) {
            const Property& property = properties[i];
            if (i == l || property.name == kLabelProperty ||
                !EqualsIgnoringCase(property.group, label.group))
                continue;
            // A label item1.X-ABLABEL applies to the other properties of group item1. A label that
            // FindLabel doesn't know for a property changes nothing there, and one that changed
            // nothing at all goes on to be placed like other properties.
            const LabelRow* row = FindLabel(property.name, UnescapeText(label.value));
            if (!row) continue;
            // Starts from a copy of the property as read, so with two fitting labels in one group
            // the later replaces what the earlier made. The copy keeps its own types and gains the
            // label's.
            Property& changed = relabelled[i].emplace(property);
            if (!row->becomes.empty()) changed.name = std::string(row->becomes);
            AddTypes(changed, row->types);
            used[l] = true;
        }
    }
    return relabelled;
}

}  // namespace

// Clears in place, so that a record used for one card after another can keep the memory of its
// texts. The dates have a mark of their own for none, kNoDate, which the writer tests for.
void ClearRecord(bf::DeviceContactRecord& record) {
    for (bf::ExtendedValue& value : record.extended) {
        value.present = false;
        value.text.clear();
        value.bytes.clear();
    }
    record.firstDate = bf::kNoDate;
    record.secondDate = bf::kNoDate;
    record.itemValue = 0;
    for (std::u16string& text : record.texts) text.clear();
}

Placing::Placing(bf::DeviceContactRecord& into) : record(into), rows_(FieldMap().data()) {
    ClearRecord(record);
}

// The view is of `scratch`, so the next call, or a ReadStructured, changes what it shows; callers
// store the text before they go on.
std::string_view Placing::Unescaped(std::string_view value) {
    scratch.clear();
    AppendUnescaped(value, scratch);
    return scratch;
}

// Returns the indexes, in card order, of the properties that found no row. Ignored ones, exact
// copies and labels that did their work are passed over and not returned; ReadCard applies the
// exact copies later.
std::vector<std::size_t> PlaceProperties(Placing& placing, std::span<const Property> properties) {
    std::vector<bool> usedLabels;
    const std::vector<std::optional<Property>> relabelled = Relabelled(properties, usedLabels);
    // Picks the relabelled copy where there is one. Indexes go on counting the original
    // properties, so the report names them as the card does.
    const auto effective = [&](std::size_t i) -> const Property& {
        return !relabelled.empty() && relabelled[i] ? *relabelled[i] : properties[i];
    };
    std::vector<std::size_t> unplaced;
    std::vector<std::size_t> waiting;  // numbers with no row of their own
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const std::string_view name = properties[i].name;
        if (IsIgnored(name) || IsExactName(name) || usedLabels[i]) continue;
        const Property& property = effective(i);
        if (std::string_view(property.name) == "TEL") {
            const FieldRow* row = ChooseRow(placing, property);
            if (row)
                SetRowText(placing, *row, NumberText(placing, property));
            else
                waiting.push_back(i);
            continue;
        }
        if (!ReadProperty(placing, property)) unplaced.push_back(i);
    }
    // Second round, once the numbers with a fitting row have it. With two mobile numbers ahead of
    // a home number, the second mobile waits, the home number gets field 12, and the mobile moves
    // on to field 14; placed at once it would have taken 12.
    for (const std::size_t i : waiting) {
        const Property& property = effective(i);
        const FieldRow* row = OverflowNumberRow(placing, property);
        if (row)
            SetRowText(placing, *row, NumberText(placing, property));
        else
            unplaced.push_back(i);
    }
    std::sort(unplaced.begin(), unplaced.end());
    return unplaced;
}

// Company, first e-mail address, mobile, home and business numbers.
constexpr std::array<std::size_t, 5> kDisplayFallbacks = {7, 21, 11, 12, 14};

// Joins fields 2, 3 and 4 with spaces, skipping empty ones; without any of them the first filled
// fallback is the name, and with no fallback either it is empty. Writer and reader both use it to
// decide what FN stands for, so a change here alters which "file as" names survive.
std::u16string DisplayName(const bf::DeviceContactRecord& record) {
    std::u16string name;
    for (const std::size_t field : {std::size_t{2}, std::size_t{3}, std::size_t{4}}) {
        const std::u16string& part = record.texts[field - 1];
        if (part.empty()) continue;
        if (!name.empty()) name += u' ';
        name += part;
    }
    for (const std::size_t field : kDisplayFallbacks) {
        if (!name.empty()) break;
        name = record.texts[field - 1];
    }
    return name;
}

// Jane, Q. and Doe in fields 2 to 4 give "Doe, Jane Q."; a last name alone or given names alone
// stand without a comma, and with no name at all the company is used, which may be empty too.
std::u16string DefaultFileAs(const bf::DeviceContactRecord& record) {
    std::u16string given = record.texts[1];
    const std::u16string& middle = record.texts[2];
    const std::u16string& last = record.texts[3];
    if (!middle.empty()) given += (given.empty() ? u"" : u" ") + middle;
    if (!last.empty() && !given.empty()) return last + u", " + given;
    if (!last.empty()) return last;
    if (!given.empty()) return given;
    return record.texts[6];
}

namespace {

// Whether a text comes back whole through EscapeText and UnescapeText: no
// control character but a tab and CR LF, no lone surrogate.
bool PlainText(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0x20 && unit < 0x7F) continue;  // the most of what texts hold
        // A high surrogate counts with the low one behind it, and both are stepped over; alone, or
        // at the end of the text, it has no UTF-8 form.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if ((unit >= 0xDC00 && unit <= 0xDFFF) || unit == 0x7F) {
            return false;
        } else if (unit < 0x20 && unit != u'\t') {
            if (unit != u'\r' || i + 1 == text.size() || text[i + 1] != u'\n') return false;
            ++i;
        }
    }
    return true;
}

bool StartsWithTelScheme(std::u16string_view text) {
    // Asks for more than four characters, as NumberText does: the reader cuts the prefix from such
    // a number, but leaves a bare "tel:" as it is.
    return text.size() > 4 && (text[0] == u't' || text[0] == u'T') &&
           (text[1] == u'e' || text[1] == u'E') && (text[2] == u'l' || text[2] == u'L') &&
           text[3] == u':';
}

// A text row written at a place of its own, with the rows before it of the
// same property and types (which take their properties first).
struct RankedRow {
    const FieldRow* row;
    bool tel;
    std::vector<const FieldRow*> before;
};

const std::vector<RankedRow>& RankedRows(VCardVersion version) {
    const auto make = [](VCardVersion each) {
        std::vector<RankedRow> all;
        const auto rows = FieldMap();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const FieldRow& row = rows[r];
            const bool text = row.kind == FieldKind::Text;
            const bool extendedText = row.kind == FieldKind::Extended && !IsStreamRow(row);
            if (!text && !extendedText) continue;
            const VCardPlace& place = PlaceOf(row, each);
            if (place.component >= 0 || place.property.starts_with("X-KELVO-")) continue;
            RankedRow ranked{&row, place.property == "TEL", {}};
            // Gathers the earlier rows with the same property and types: the reader fills those
            // first, so ComesBackWhole has to know whether they are written.
            for (std::size_t before = 0; before < r; ++before) {
                const FieldRow& other = rows[before];
                const VCardPlace& otherPlace = PlaceOf(other, each);
                if (otherPlace.property != place.property || otherPlace.types != place.types ||
                    otherPlace.component >= 0)
                    continue;
                ranked.before.push_back(&other);
            }
            all.push_back(std::move(ranked));
        }
        return all;
    };
    static const std::vector<RankedRow> v4 = make(VCardVersion::V4);
    static const std::vector<RankedRow> v3 = make(VCardVersion::V3);
    return version == VCardVersion::V4 ? v4 : v3;
}

}  // namespace

// Whether every value of the record comes back from its standard place, so
// that its card needs no X-KELVO-<NAME> copy: decided value by value, by the
// rules the reader places properties with. False says nothing more than
// "look closer" (DeviceCard then reads the card back).
bool ComesBackWhole(const bf::DeviceContactRecord& record, VCardVersion version) {
    // False costs no more than a trial read, while a wrong true would lose data in silence, so a
    // rule added here has to say false when in doubt.
    for (std::size_t k = 0; k < bf::kStoreTextCount; ++k)
        if (!PlainText(record.texts[k])) return false;
    // A text with a comma may come back with other spacing, "a,b" as "a, b", and spaces at the
    // ends are trimmed. "a, b" would in fact come back, but is refused along with the rest and
    // left to the trial read.
    const std::u16string& categories = record.texts[44];
    if (categories.find(u',') != std::u16string::npos ||
        (!categories.empty() && (categories.front() == u' ' || categories.back() == u' ')))
        return false;
    // The "file as" name comes back from FN as the reader takes it.
    const std::u16string& fileAs = record.texts[24];
    const std::u16string defaultFileAs = DefaultFileAs(record);
    // An empty "file as" is read back as the default, so it passes when the default is empty too.
    // For Jane Doe, "Doe, Jane" and "Boss" pass, but "Jane Doe" doesn't: as FN it looks like the
    // plain display name, and the reader would answer "Doe, Jane".
    if (fileAs.empty() ? !defaultFileAs.empty()
                       : fileAs != defaultFileAs && fileAs == DisplayName(record))
        return false;
    for (const std::size_t date : {std::size_t{1}, std::size_t{2}}) {
        const double value = date == 1 ? record.firstDate : record.secondDate;
        if (value == bf::kNoDate) continue;
        // Does what AddRow and ReadProperty will do, and asks for the same bits at the end; a
        // value finer than the written form can show fails.
        const auto text = FormatOleDate(
            value, version == VCardVersion::V4 ? DateStyle::Basic : DateStyle::Extended);
        const auto back = text ? ParseCalendarDate(*text) : std::nullopt;
        if (!back || std::bit_cast<std::uint64_t>(*back) != std::bit_cast<std::uint64_t>(value))
            return false;
    }
    // Rows of one property and types take its properties in table order:
    // those written are the first of them. Numbers keep no "tel:" in front.
    const auto written = [&](const FieldRow& row) {
        if (row.kind == FieldKind::Text) return !record.texts[row.index - 1].empty();
        return row.kind == FieldKind::Extended && record.extended[row.index].present;
    };
    for (const RankedRow& ranked : RankedRows(version)) {
        const FieldRow& row = *ranked.row;
        const bf::ExtendedValue* value =
            row.kind == FieldKind::Extended ? &record.extended[row.index] : nullptr;
        if (value && !PlainText(value->text)) return false;
        if (!written(row)) continue;
        if (ranked.tel &&
            StartsWithTelScheme(value ? std::u16string_view(value->text)
                                      : std::u16string_view(record.texts[row.index - 1])))
            return false;
        // Suppose two rows share a property and types, the first empty and the second filled: the
        // one property written would be read into the first row.
        for (const FieldRow* before : ranked.before)
            if (!written(*before)) return false;
    }
    return true;
}

Card DeviceCard(const bf::DeviceContactRecord& record, VCardVersion version) {
    Card card;
    card.properties.reserve(32);
    card.version = version == VCardVersion::V4 ? "4.0" : "3.0";
    IntoCard into(card);
    AddProperties(into, record, version);

    // Whatever would not come back from its standard place is carried whole.
    if (ComesBackWhole(record, version)) return card;
    ImportReport scratch;
    const CardContents back = ReadCard(card, scratch);
    // Copies are added after the card has been read back, one for each row that differs, in table
    // order. On import ReadCard applies them over the standard places, so the value that stays is
    // the record's own.
    for (const FieldRow& row : FieldMap()) {
        if (!SameValue(row, back.device, record)) AddExact(card, row, record, version);
    }
    return card;
}

// A record that passes goes straight into lines, without a Card in between; the other path builds
// the Card, because it has to be read back. Both run AddProperties, so the standard properties are
// the same either way.
void AppendDeviceCard(const bf::DeviceContactRecord& record, VCardVersion version,
                      std::string_view uid, CardLines& lines, std::string& out) {
    if (!ComesBackWhole(record, version)) {
        WriteCard(DeviceCard(record, version), out, uid);
        return;
    }
    lines.Begin(out, version == VCardVersion::V4 ? "4.0" : "3.0", uid);
    AddProperties(lines, record, version);
    lines.Finish();
}

Card SimCard(const bf::SimEntryRecord& entry, VCardVersion version) {
    Card card;
    card.version = version == VCardVersion::V4 ? "4.0" : "3.0";
    card.Add("FN", EscapeUtf16(entry.name));
    // 3.0 requires N; four semicolons are its five components, all empty.
    if (version == VCardVersion::V3) card.Add("N", ";;;;");
    if (!entry.number.empty()) card.Add("TEL", EscapeUtf16(entry.number)).Add("TYPE", "cell");
    Property& mark = card.Add(kSimMark, "1");
    mark.Add(kAddressTypeParam, std::to_string(entry.addressType));
    mark.Add(kNumberingPlanParam, std::to_string(entry.numberingPlan));

    ImportReport scratch;
    // The mark has to be in the card by now, or this would be read as a device contact and the SIM
    // fields would come back empty.
    const CardContents back = ReadCard(card, scratch);
    if (back.simEntry.name != entry.name) AddExactText(card, "X-KELVO-SIMNAME", entry.name);
    if (back.simEntry.number != entry.number) AddExactText(card, "X-KELVO-SIMNUMBER", entry.number);
    return card;
}

bf::SimEntryRecord SimEntryOf(const bf::DeviceContactRecord& record) {
    bf::SimEntryRecord entry;
    entry.name = DisplayName(record);
    if (!record.texts[24].empty() && record.texts[24] != DefaultFileAs(record))
        entry.name = record.texts[24];
    for (const FieldRow& row : FieldMap()) {
        const bool number = row.vcard4.property == "TEL" &&
                            (row.kind == FieldKind::Text || row.kind == FieldKind::Extended);
        if (!number) continue;
        const std::u16string& text = row.kind == FieldKind::Text ? record.texts[row.index - 1]
                                                                 : record.extended[row.index].text;
        if (!text.empty()) {
            entry.number = text;
            break;
        }
    }
    // A '+' in front gives 1 and 1; any other number, and an empty one, gives 2 and 4, which are
    // also the values ReadCard falls back to.
    const bool international = !entry.number.empty() && entry.number[0] == u'+';
    entry.addressType = international ? 1 : 2;
    entry.numberingPlan = international ? 1 : 4;
    return entry;
}

CardContents ReadCard(const Card& card, ImportReport& report) {
    CardContents contents;
    contents.sim = ReadCard(card, report, contents.device, contents.simEntry);
    return contents;
}

// Fills `sim` and returns true for a marked card, else fills `device` and returns false. `sim` is
// reset either way, but `device` is left as it was for a SIM card, so a caller that uses its
// records again has to go by the result.
bool ReadCard(const Card& card, ImportReport& report, bf::DeviceContactRecord& device,
              bf::SimEntryRecord& sim) {
    sim.addressType = 0;
    sim.numberingPlan = 0;
    sim.name.clear();
    sim.number.clear();
    bool simCard = false;
    // A pass of its own, because the mark may stand after the name and number, as SimCard writes
    // it.
    for (const Property& property : card.properties) {
        if (property.name == kSimMark && UnescapeText(property.value) == "1") {
            simCard = true;
            // A value that is no number a SIM entry holds keeps the default,
            // and is named.
            const auto number = [&](std::string_view param, std::uint32_t fallback) {
                const auto values = property.Values(param);
                if (values.empty()) return fallback;
                const auto parsed = ParseNumber<std::uint32_t>(values[0]);
                if (!parsed) report.LeaveOut(std::string(kSimMark) + ";" + std::string(param));
                return parsed.value_or(fallback);
            };
            sim.addressType = number(kAddressTypeParam, 2);
            sim.numberingPlan = number(kNumberingPlanParam, 4);
        }
    }

    if (simCard) {
        bool number = false;
        bool named = false;
        for (const Property& property : card.properties) {
            if (property.name == "FN" && !named) {
                sim.name = Utf16(UnescapeText(property.value));
                named = true;
            } else if (property.name == "TEL" && !number) {
                sim.number = Utf16(NumberValue(property));
                number = true;
            } else if (property.name == "X-KELVO-SIMNAME" || property.name == "X-KELVO-SIMNUMBER") {
                // Replaces the name or number taken so far. SimCard writes these after FN and TEL,
                // and the order matters: the loop keeps whichever comes last.
                const auto text = ExactText(property);
                if (!text)
                    report.LeaveOut(property.name);
                else if (property.name == "X-KELVO-SIMNAME")
                    sim.name = *text;
                else
                    sim.number = *text;
            } else if (property.name != "N" && !IsIgnored(property.name)) {
                report.LeaveOut(property.name);
            }
        }
        return true;
    }

    Reading reading(device);
    for (const std::size_t i : PlaceProperties(reading, card.properties))
        report.LeaveOut(card.properties[i].name);
    // The "file as" name: FN unless it is the plain display name, which
    // stands for the store's own choice.
    const std::u16string fn = reading.fn ? Utf16(*reading.fn) : std::u16string();
    // Reverses the choice AddProperties made: "Jane Doe" for that contact means the default, "Doe,
    // Jane", and "Boss" is kept as it is. This has to wait until the rows are filled, since both
    // names are made from them.
    TextOf(reading.record, 25) =
        fn.empty() || fn == DisplayName(reading.record) ? DefaultFileAs(reading.record) : fn;
    // Runs after the line above, so that an exact copy of the "file as" name isn't overwritten by
    // the one made from FN.
    for (const Property& property : card.properties) {
        if (IsExactName(property.name) && !ApplyExact(reading, property))
            report.LeaveOut(property.name);
    }
    // The last text repeats the "file as" name, so it is set once the exact copies have been
    // applied.
    reading.record.texts[bf::kTextFieldCount - 1] = reading.record.texts[24];
    return false;
}

}  // namespace kelvo::contacts_export::detail

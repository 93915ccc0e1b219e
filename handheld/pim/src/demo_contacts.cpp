/*
 * Builds two sets of contact records in memory: a varied demo set and a plain set of any requested
 * size. Both draw their digits from a Sequence with a fixed seed, so each call returns the same
 * records. In the demo set the remainders of the index choose the region and the optional fields,
 * which makes the fields overlap in many combinations. All draws of a call share one generator, so
 * adding, removing or moving a draw changes the values drawn after it.
 */
#include "handheld/pim/demo_contacts.h"

#include <array>
#include <string>
#include <string_view>

#include "handheld/core/text.h"

namespace handheld::pim {

namespace {

// The names, places and number prefix that go together for one group of demo contacts.
// DemoContacts picks names modulo 8, so both lists need all eight entries: a shorter list would
// still compile and leave empty names.
struct Region {
    std::array<std::string_view, 8> firstNames;
    std::array<std::string_view, 8> lastNames;
    bool familyNameFirst;     // the full name is written family name first
    std::string_view prefix;  // international dialling prefix
    std::string_view city;
    std::string_view country;
    // The house number is appended directly, so any space before it belongs to this text, as in
    // "Main Street ".
    std::string_view street;
    std::string_view company;
    std::string_view mailDomain;  // empty: no e-mail addresses
};

const std::array<Region, 6> kRegions = {{
    {{"José", "Núria", "Inês", "João", "María", "Óscar", "Lucía", "Andrés"},
     {"García", "Martínez", "Conceição", "Pérez", "Sánchez", "Muñoz", "Gómez", "Fernández"},
     false,
     "+34 6",
     "Madrid",
     "España",
     "Calle de Alcalá ",
     "Telefónica Móviles",
     "correo.es"},
    {{"François", "Chloé", "Renée", "Jürgen", "Zoë", "Åsa", "Łukasz", "Miklós"},
     {"Lefèvre", "Müller", "Dubois", "Lindqvist", "Wójcik", "Horváth", "Brontë", "Ørsted"},
     false,
     "+33 6",
     "Lyon",
     "France",
     "Rue de la République ",
     "Société Générale",
     "exemple.fr"},
    {{"Иван", "Мария", "Алексей", "Ольга", "Дмитрий", "Наталья", "Сергей", "Екатерина"},
     {"Петров", "Иванова", "Смирнов", "Кузнецова", "Соколов", "Попова", "Лебедев", "Новикова"},
     false,
     "+7 9",
     "Москва",
     "Россия",
     "ул. Тверская, д. ",
     "ООО «Ромашка»",
     "pochta.ru"},
    {{"Γιώργος", "Ελένη", "Νίκος", "Μαρία", "Κώστας", "Σοφία", "Δημήτρης", "Αικατερίνη"},
     {"Παπαδόπουλος", "Νικολάου", "Γεωργίου", "Δημητρίου", "Ιωάννου", "Αθανασίου", "Οικονόμου",
      "Μακρή"},
     false,
     "+30 69",
     "Αθήνα",
     "Ελλάδα",
     "Οδός Ερμού ",
     "Ελληνικά Ταχυδρομεία",
     ""},
    {{"伟", "娜", "敏", "洋", "静", "磊", "丽", "强"},
     {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"},
     true,
     "+86 13",
     "北京",
     "中国",
     "朝阳区建国路",
     "华为技术有限公司",
     ""},
    {{"Emily", "James", "Olivia", "Liam", "Sophia", "Noah", "Grace", "Henry"},
     {"Smith", "O'Brien", "Johnson", "Williams", "Brown", "Taylor", "Davies", "Evans"},
     false,
     "+1 555 01",
     "Springfield",
     "USA",
     "Main Street ",
     "Acme Corporation",
     "example.com"},
}};

constexpr std::array<std::string_view, 6> kJobTitles = {"Engineer", "Manager", "Designer",
                                                        "Teacher",  "Doctor",  "Accountant"};

// Ends in a space because the notes repeat it back to back.
constexpr std::string_view kNoteParagraph =
    "Met at the trade fair; prefers calls in the morning. Follow up about the quotation "
    "and send the brochure again. ";

// A small deterministic generator, so the demo is the same every time.
class Sequence {
public:
    explicit Sequence(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next(std::uint32_t bound) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The lowest bits of
        // such a state repeat after few steps, so the result leaves out the bottom eight. The
        // bound must not be zero; results run from 0 to bound - 1.
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

private:
    std::uint32_t state_;
};

std::u16string U(std::string_view utf8) { return ToUtf16(utf8); }

// The plain letters of a Latin name, for an e-mail address ("José" → "jose").
std::string MailName(std::u16string_view name) {
    // The two tables run in parallel: "ñ" is at index 15 here and kPlain[15] is 'n'. A letter
    // added to one needs its partner at the same index in the other.
    static constexpr std::u16string_view kAccented = u"áàâäãåçéèêëíìîïñóòôöõøúùûüýÿłśźżćńő";
    static constexpr std::string_view kPlain = "aaaaaaceeeeiiiinoooooouuuuyylszzcno";
    std::string mail;
    for (char16_t c : name) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c >= u'a' && c <= u'z') {
            mail.push_back(static_cast<char>(c));
        } else if (const auto at = kAccented.find(c); at != std::u16string_view::npos) {
            mail.push_back(kPlain[at]);
        } else if (c >= 0xC0 && c <= 0xDE) {
            // In this range the small letter lies 32 above the capital: "É" is 0xC9 and "é" is
            // 0xE9, which the table turns into 'e'. Characters that match no branch or table entry
            // are left out, so a Cyrillic name gives an empty result.
            const auto lower = kAccented.find(static_cast<char16_t>(c + 32));
            if (lower != std::u16string_view::npos) mail.push_back(kPlain[lower]);
        }
    }
    return mail;
}

// Returns text, not a number, so leading zeros survive. Each digit costs one draw.
std::string Digits(Sequence& sequence, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + sequence.Next(10)));
    return digits;
}

}  // namespace

std::vector<ContactRecord> DemoContacts() {
    constexpr std::size_t kCount = 120;
    std::vector<ContactRecord> contacts;
    Sequence sequence(20060101u);
    for (std::size_t i = 0; i < kCount; ++i) {
        const Region& region = kRegions[i % kRegions.size()];
        const std::size_t j = i / kRegions.size();
        const std::string_view first = region.firstNames[j % 8];
        // The extra j / 8 shifts the last names by one after each round of eight, so the pairs do
        // not repeat: in the first region i = 0 gives "José García" and i = 48, where j = 8, gives
        // "José Martínez".
        const std::string_view last = region.lastNames[(j + j / 8) % 8];

        ContactRecord c;
        c.text(kFirstName) = U(first);
        c.text(kLastName) = U(last);
        // Set here because DefaultFileAs would put a comma between the names: "王, 伟" where "王伟" is
        // wanted.
        if (region.familyNameFirst) c.text(kFileAs) = U(std::string(last) + std::string(first));
        // The prefix already holds the first digits of the number, so "+34 6" is followed by just
        // eight more.
        c.text(kMobileTelephoneNumber) = U(std::string(region.prefix) + Digits(sequence, 8));
        if (i % 3 == 0)
            c.text(kHomeTelephoneNumber) = U(std::string(region.prefix) + Digits(sequence, 7));
        if (!region.mailDomain.empty()) {
            const std::string mail = MailName(U(first));
            // The index keeps addresses apart when a first name comes round again, as in jose0 and
            // jose48. A name without any Latin letters falls back to "contact".
            c.text(kEmail1Address) = U((mail.empty() ? "contact" : mail) + std::to_string(i) + "@" +
                                       std::string(region.mailDomain));
        }
        if (i % 4 == 1) {
            c.text(kCompanyName) = U(region.company);
            c.text(9) = U(kJobTitles[i % kJobTitles.size()]);  // JobTitle
            c.text(kBusinessTelephoneNumber) = U(std::string(region.prefix) + Digits(sequence, 7));
        }
        if (i % 5 == 2) {
            c.text(26) =
                U(std::string(region.street) + std::to_string(1 + sequence.Next(120)));  // street
            c.text(27) = U(region.city);
            c.text(29) = U(Digits(sequence, 5));  // postal code
            c.text(30) = U(region.country);
        }
        // The largest draw is 14599, so the last day is 36515. The span of 14600 days is 40 years
        // of 365 days, a little short of the full forty with their leap days.
        if (i % 7 == 3) c.dates[0] = 21916.0 + sequence.Next(14600);  // a birthday 1960-1999
        if (i % 19 == 4) c.dates[1] = 36000.0 + sequence.Next(5000);  // an anniversary
        if (i % 10 == 5) {
            // The paragraph has 112 characters, so the 70 repeats at i = 15 make 7840. The other
            // notes have 13 or 23 repeats and stay below 2600.
            std::string notes;
            const std::size_t repeats =
                (i == 15) ? 70 : 8 + i % 20;  // one note beyond 5000 characters
            for (std::size_t r = 0; r < repeats; ++r) notes += kNoteParagraph;
            c.text(kBody) = U(notes);
        }
        if (i % 6 == 0) {
            static constexpr std::array<std::uint32_t, 5> kColours = {0x1E88E5, 0xD81B60, 0x43A047,
                                                                      0xFB8C00, 0x8E24AA};
            // Here i goes up in sixes, so i % 5 moves on by one each time and successive pictures
            // take successive colours.
            c.properties[kPropPicture] =
                MakePng(static_cast<std::uint32_t>(16 + 8 * (i % 3)), kColours[i % 5], 0xFFFFFF);
        }
        if (i % 15 == 7) {
            c.properties[kPropRingtone] = U("Tone" + std::to_string(i) + ".wav");
            // The first argument varies with the index from 440 to 720; i = 7 gives 440 + 40 * 7 =
            // 720.
            c.properties[kPropRingtoneData] =
                MakeWav(440 + 40 * static_cast<std::uint32_t>(i % 8), 150);
        }
        // Uses the first name as it stands, accents included, where the e-mail address goes
        // through MailName.
        if (i % 9 == 1)
            c.properties[0x00AA001F] = U(ToUtf8(U(first)) + "@im.example.org");     // IM1Address
        if (i % 11 == 2) c.properties[0x101F001F] = U("C-" + Digits(sequence, 6));  // CustomerId
        // NormaliseForSave resets empty texts but does not touch properties, so this one stays in
        // the record.
        if (i % 13 == 6) c.properties[0x0095001F] = std::u16string();  // present but empty Hobbies
        contacts.push_back(std::move(c));
    }
    // Two that show how the store names a contact without a person's name.
    ContactRecord company;
    // No kFileAs is set, so NormaliseForSave fills it with the company name, the last choice of
    // DefaultFileAs.
    company.text(kCompanyName) = U("Kelvo Service Centre");
    company.text(kBusinessTelephoneNumber) = U("+44 20 7946 0000");
    company.text(24) = U("http://www.example.com/service");  // WebPage
    contacts.push_back(std::move(company));
    ContactRecord voicemail;
    // With no person or company to derive a name from, DefaultFileAs would return nothing; a
    // kFileAs that is set and not empty is kept as it is.
    voicemail.text(kFileAs) = U("Voice Mail");
    voicemail.text(kMobileTelephoneNumber) = U("+44 7700 900123");
    contacts.push_back(std::move(voicemail));
    return contacts;
}

// The seed does not depend on the count, so a smaller set equals the beginning of a larger one. A
// count of zero gives an empty list.
std::vector<ContactRecord> GeneratedContacts(std::size_t count) {
    std::vector<ContactRecord> contacts;
    contacts.reserve(count);
    Sequence sequence(77u);
    // Made once and copied into every fifth contact, which spares encoding the same image again.
    const auto picture = MakePng(16, 0x607D8B, 0xECEFF1);
    for (std::size_t i = 1; i <= count; ++i) {
        std::string number = std::to_string(i);
        // Pads to four digits, 7 to "0007", so that sorting by text follows the numbers up to
        // 9999. Longer numbers are left alone; the size check keeps the unsigned subtraction from
        // wrapping.
        number.insert(0, number.size() < 4 ? 4 - number.size() : 0, '0');
        ContactRecord c;
        c.text(kFirstName) = U("Contact");
        c.text(kLastName) = U(number);
        c.text(kMobileTelephoneNumber) = U("+1 555 " + Digits(sequence, 7));
        c.text(kEmail1Address) = U("contact" + number + "@example.com");
        if (i % 5 == 0) c.properties[kPropPicture] = picture;
        contacts.push_back(std::move(c));
    }
    return contacts;
}

}  // namespace handheld::pim

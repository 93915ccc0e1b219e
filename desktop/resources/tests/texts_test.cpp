// The program's own string table: every text the program is known to show
// by id, exactly (trailing blanks and line breaks included).

#include <gtest/gtest.h>
#include <kelvo/resources/CStringTable.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>

#include <set>

namespace {

// One expected text, kept as a plain C string so that the table can be constexpr; it becomes a
// QString only when compared.
struct QuotedText {
    int id;
    const char* text;  // UTF-8
};

// Typed in by hand from the product's text list, not generated from it:
// the numbers are what language modules name texts by.
constexpr QuotedText kQuotedTexts[] = {
    {512, "Handwell"},
    {528, "Backup Contacts"},
    {529, "Restore Contacts"},
    {530, "Network Settings"},
    {533, "OK"},
    {534, "Cancel"},
    {535, "Device is not connected, please try again."},
    {536, "No Connected Device"},
    {544, "Backup"},
    {545, "Change..."},
    {546, "Location:"},
    {547, "Name:"},
    {548, "Backup to this file:"},
    {549, "Contacts stored on SIM card"},
    {550, "Contacts stored on Device"},
    {552, "Backup In Progress"},
    {554, "Backup Complete"},
    {555, "Backup operation completed successfully."},
    {556, "Please do not use the device until backup is finished."},
    {557, "Cannot create file, please check file name and try again."},
    {558, "File already exists. Do you want to overwrite it?"},
    {559, "Overwrite File?"},
    {560, "Create File Fail"},
    {561, "Overwrite"},
    {562, "Warning"},
    {563, "Failed to read SIM card."},
    {576, "Restore"},
    {577, "Add..."},
    {580,
     "Use Restore Contacts to remove all current contacts data from your mobile device (or SIM "
     "card) and "
     "replace it with the contacts data stored in the backup file."},
    {581, "Proceed with Restore?"},
    {582, "Note: You cannot cancel restore after it has been started."},
    {583, "Restore In Progress"},
    {584, "Now restoring..."},
    {585, "Restore Complete"},
    {586, "Restore complete."},
    {587, "You must disconnect and then reset your device for these changes to take effect."},
    {588, "Because of the capacity limitation of SIM card, %d contacts can not be restored."},
    {589, "Because of the capacity limitation of SIM card, 1 contact can not be restored."},
    {590, "Please do not use the device until restore is finished."},
    {591, "Warning"},
    {592, "Invalid file."},
    {608, "Set"},
    {611, "Set Complete"},
    {612, "Update network settings complete."},
    {613,
     "To access the GPRS service on TIM, please contact TIM to obtain your username and "
     "password. "},
    {614,
     "Then, configure Username/Password \n at (Start->Settings->Connections->\nConnections->Manage "
     "existing "
     "\nconnections->Edit->Next->Next)"},
    {640, "Russia"},
    {704, "BeeLine"},
    {705, "Megafon Moscow"},
    {706, "Megafon Moscow Lite"},
    {707, "Megafon SPB"},
    {708, "MTS Moscow"},
    {709, "MTS SPB"},
    {720, "E-Plus"},
    {721, "O2 Germany"},
    {722, "T-Mobile Germany"},
    {723, "Vodafone Germany"},
    {736, "Vodafone Italy"},
    {737, "Wind"},
    {738, "TIM"},
    {752, "KPN"},
    {753, "Orange NL"},
    {754, "T-Mobile NL"},
    {755, "Telfort (O2 NL)"},
    {756, "Vodafone NL"},
    {768, "Movistar "},
    {769, "Vodafone Spain"},
    {770, "Amena"},
    {784, "Vodafone UK"},
    {785, "O2 UK"},
    {786, "Orange UK"},
    {787, "T-Mobile UK"},
    {800, "Proximus"},
    {801, "Mobistar"},
    {816, "DK Sonofon"},
    {817, "DK TDC"},
    {818, "DK Telia"},
    {832, "Elisa"},
    {833, "Sonera"},
    {848, "IQ"},
    {849, "Telia"},
    {850, "Vodafone"},
    {864, "Netcom"},
    {865, "Telenor"},
};

TEST(ProgramTexts, EveryKnownTextIsVerbatim) {
    for (const QuotedText& quoted : kQuotedTexts) {
        EXPECT_EQ(kelvo::resources::ProgramStrings().Text(quoted.id),
                  QString::fromUtf8(quoted.text))
            << "text " << quoted.id;
        // With no language module, LoadText gives the same.
        EXPECT_EQ(kelvo::resources::LoadText(static_cast<kelvo::resources::TextId>(quoted.id)),
                  QString::fromUtf8(quoted.text))
            << "text " << quoted.id;
    }
}

TEST(ProgramTexts, DescribedTextsAreWritten) {
    // Page descriptions, captions, the restore notice and the version label.
    for (kelvo::resources::TextId id :
         {kelvo::resources::kTextVersionLabel, kelvo::resources::kTextBackupCaption,
          kelvo::resources::kTextBackupDescription, kelvo::resources::kTextRestoreCaption,
          kelvo::resources::kTextRestoreNotice, kelvo::resources::kTextRestoreDescription,
          kelvo::resources::kTextOperatorCaption, kelvo::resources::kTextNetworkDescription})
        EXPECT_FALSE(kelvo::resources::ProgramStrings().Text(id).trimmed().isEmpty())
            << "text " << id;

    // The backup headline: "Now backing up to", then the name in double quotes.
    const QString headline =
        kelvo::resources::ProgramStrings().Text(kelvo::resources::kTextBackingUpTo);
    EXPECT_TRUE(headline.startsWith(QStringLiteral("Now backing up to ")))
        << headline.toStdString();
    EXPECT_TRUE(headline.endsWith(QStringLiteral("\"%s\""))) << headline.toStdString();
    EXPECT_EQ(headline.count(QStringLiteral("%s")), 1);
    EXPECT_EQ(QString(headline).replace(QStringLiteral("%s"), QStringLiteral("Mine.cvs")),
              QStringLiteral("Now backing up to \"Mine.cvs\""));
}

// The fixed texts sit below the catalogue, the catalogue holds countries and
// operators alone, and every later text lies in the block above both, so
// that a module naming more countries and operators never turns one of the
// program's texts into a country or an operator.
TEST(ProgramTexts, EachIdLiesInTheRangeOfItsKind) {
    namespace r = kelvo::resources;
    std::set<int> fixed = {r::kTextVersionLabel,      r::kTextBackupDescription,
                           r::kTextBackingUpTo,       r::kTextRestoreCaption,
                           r::kTextRestoreNotice,     r::kTextOperatorCaption,
                           r::kTextNetworkDescription};
    std::set<int> catalogue;
    for (const QuotedText& quoted : kQuotedTexts)
        (quoted.id >= r::kFirstCountryTextId ? catalogue : fixed).insert(quoted.id);
    const int lastOperator =
        r::OperatorTextId(r::kMaxCountries - 1, r::kMaxOperatorsPerCountry - 1);
    ASSERT_EQ(lastOperator, r::kLastTextId);
    ASSERT_GT(r::ProgramStrings().Size(), 80u);
    for (const auto& [id, text] : r::ProgramStrings().Entries()) {
        EXPECT_FALSE(text.isEmpty()) << "text " << id;
        if (fixed.contains(id)) {
            EXPECT_GE(id, r::kFirstTextId);
            EXPECT_LT(id, r::kFirstCountryTextId) << "fixed text " << id;
        } else if (id >= r::kFirstCountryTextId && id <= lastOperator) {
            EXPECT_TRUE(catalogue.contains(id)) << "text " << id << " in the catalogue's ids";
        } else {
            EXPECT_GE(id, r::kFirstOwnTextId) << "later text " << id;
            EXPECT_LE(id, r::kLastOwnTextId) << "later text " << id;
        }
    }
}

TEST(ProgramTexts, OwnCatalogueIsRussiaAlone) {
    const auto& own = kelvo::resources::ProgramStrings();
    EXPECT_EQ(own.Text(kelvo::resources::CountryTextId(0)), QStringLiteral("Russia"));
    for (int country = 1; country < kelvo::resources::kMaxCountries; ++country) {
        EXPECT_FALSE(own.Contains(kelvo::resources::CountryTextId(country)))
            << "country " << country;
    }
    // Russia's block ends after its sixth operator.
    EXPECT_FALSE(own.Contains(kelvo::resources::OperatorTextId(0, 6)));
}

TEST(ProgramTexts, MissingTextIsEmpty) {
    for (const int id : {513, 9999, -1})
        EXPECT_TRUE(
            kelvo::resources::LoadText(static_cast<kelvo::resources::TextId>(id)).isEmpty());
}

// One cut text is told in the singular, any other count in the plural, and
// none not at all.
TEST(ProgramTexts, TextsCutAgreesWithItsCount) {
    const struct {
        std::size_t count;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "1 text was longer than a backup file holds and was cut."},
        {2, "2 texts were longer than a backup file holds and were cut."},
        {67, "67 texts were longer than a backup file holds and were cut."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelvo::resources::TextsCutText(c.count).toStdString(), c.text)
            << c.count << " texts";
}

}  // namespace

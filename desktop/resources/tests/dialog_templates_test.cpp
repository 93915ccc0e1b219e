#include <gtest/gtest.h>
#include <kelvo/resources/DialogTemplates.h>

#include <set>

namespace {

using namespace kelvo::resources::ControlStyle;

// Pairs a control id with the kind it must have; the order of the cases does not matter, because
// controls are looked up by id.
struct ControlCase {
    int id;
    kelvo::resources::ControlKind kind;
};

TEST(DialogTemplates, MainWindowHoldsEveryControl) {
    const kelvo::resources::DialogTemplate* main =
        kelvo::resources::FindDialogTemplate(kelvo::resources::kMainDialogId);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->cx, 320);
    EXPECT_EQ(main->cy, 242);
    EXPECT_STREQ(main->fontFace, "System");
    EXPECT_EQ(main->fontPointSize, 9);
    EXPECT_TRUE(main->style & kelvo::resources::DialogStyle::AppWindow);
    const ControlCase controls[] = {
        {1000, kelvo::resources::ControlKind::SkinButton},
        {1001, kelvo::resources::ControlKind::SkinButton},
        {1002, kelvo::resources::ControlKind::SkinButton},
        {1003, kelvo::resources::ControlKind::Static},
        {1005, kelvo::resources::ControlKind::Static},
        {1029, kelvo::resources::ControlKind::Static},
        {1030, kelvo::resources::ControlKind::Static},
        {1006, kelvo::resources::ControlKind::Static},
        {1010, kelvo::resources::ControlKind::CheckBox},
        {1011, kelvo::resources::ControlKind::CheckBox},
        {1012, kelvo::resources::ControlKind::CheckBox},
        {1013, kelvo::resources::ControlKind::Static},
        {1014, kelvo::resources::ControlKind::Static},
        {1016, kelvo::resources::ControlKind::Edit},
        {1015, kelvo::resources::ControlKind::Static},
        {1017, kelvo::resources::ControlKind::Edit},
        {1018, kelvo::resources::ControlKind::SkinButton},
        {1019, kelvo::resources::ControlKind::SkinButton},
        {1026, kelvo::resources::ControlKind::Static},
        {1007, kelvo::resources::ControlKind::Static},
        {1020, kelvo::resources::ControlKind::Static},
        {1021, kelvo::resources::ControlKind::ListBox},
        {1024, kelvo::resources::ControlKind::SkinButton},
        {1022, kelvo::resources::ControlKind::SkinButton},
        {1027, kelvo::resources::ControlKind::Static},
        {1028, kelvo::resources::ControlKind::Static},
        {1025, kelvo::resources::ControlKind::TreeView},
        {1023, kelvo::resources::ControlKind::SkinButton},
        {1, kelvo::resources::ControlKind::PushButton},
        {2, kelvo::resources::ControlKind::PushButton},
    };
    for (const ControlCase& c : controls) {
        const kelvo::resources::DialogControl* control = main->Find(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->kind, c.kind) << c.id;
    }
    EXPECT_EQ(main->controls.size(), std::size(controls));

    EXPECT_TRUE(main->Find(1005)->style & AlignRight);
    EXPECT_TRUE(main->Find(1003)->style & AlignCentre);
    EXPECT_TRUE(main->Find(1017)->style & ReadOnly);
    EXPECT_FALSE(main->Find(1016)->style & ReadOnly);
    constexpr std::uint32_t list = Notify | NoIntegralHeight | HScroll | VScroll;
    EXPECT_EQ(main->Find(1021)->style & list, list);
    constexpr std::uint32_t tree =
        HasButtons | HasLines | LinesAtRoot | ShowSelAlways | DisableDragDrop | NoToolTips;
    EXPECT_EQ(main->Find(1025)->style & tree, tree);
    // The standard OK and Cancel are there but hidden and disabled, so Enter does nothing.
    for (int id : {1, 2})
        EXPECT_EQ(main->Find(id)->style & (Hidden | Disabled), Hidden | Disabled) << id;
    EXPECT_TRUE(main->Find(1)->style & DefaultButton);
}

TEST(DialogTemplates, MessageBoxHoldsItsButtonsLinesAndPictures) {
    const kelvo::resources::DialogTemplate* box =
        kelvo::resources::FindDialogTemplate(kelvo::resources::kMessageBoxDialogId);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->fontPointSize, 10);
    EXPECT_TRUE(box->style & kelvo::resources::DialogStyle::Borderless);
    // The three message lines and both buttons carry placeholder or default texts in the template,
    // which are compared exactly, including case.
    EXPECT_EQ(kelvo::resources::DefaultText(*box->Find(1031)), QStringLiteral("OK"));
    EXPECT_EQ(kelvo::resources::DefaultText(*box->Find(1032)), QStringLiteral("Cancel"));
    EXPECT_EQ(kelvo::resources::DefaultText(*box->Find(1045)), QStringLiteral("Message1"));
    EXPECT_EQ(kelvo::resources::DefaultText(*box->Find(1046)), QStringLiteral("Message2"));
    EXPECT_EQ(kelvo::resources::DefaultText(*box->Find(1047)), QStringLiteral("Message3"));
    EXPECT_EQ(box->Find(1048)->kind, kelvo::resources::ControlKind::Picture);
    // Both ids are in the skin's picture list: 206 is 43 x 45 pixels and 215 is 39 x 39.
    EXPECT_EQ(box->Find(1048)->bitmapId, 206);
    EXPECT_EQ(box->Find(1049)->bitmapId, 215);
    // OK is hidden and disabled here as in the main window; the button with the "OK" text is
    // control 1031.
    EXPECT_EQ(box->Find(1)->style & (Hidden | Disabled), Hidden | Disabled);
}

TEST(DialogTemplates, ProgressDialogHoldsItsAnimation) {
    const kelvo::resources::DialogTemplate* progress =
        kelvo::resources::FindDialogTemplate(kelvo::resources::kProgressDialogId);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Find(1035)->bitmapId, 205);
    EXPECT_EQ(progress->Find(1036)->bitmapId, 200);
    // Control ids and bitmap ids run in step: frame 0 is control 1037 with bitmap 217, and frame 6
    // is control 1043 with bitmap 223. Renumbering either run breaks this pairing.
    for (int frame = 0; frame < 7; ++frame) {
        const kelvo::resources::DialogControl* control = progress->Find(1037 + frame);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->kind, kelvo::resources::ControlKind::Picture);
        EXPECT_EQ(control->bitmapId, 217 + frame);
        // All seven frames start hidden, so none shows until code makes it visible.
        EXPECT_TRUE(control->style & Hidden);
    }
    for (int id : {1044, 1045, 1046, 1047})
        EXPECT_EQ(progress->Find(id)->kind, kelvo::resources::ControlKind::Static) << id;
    EXPECT_EQ(progress->Find(1050)->kind, kelvo::resources::ControlKind::ProgressBar);
    EXPECT_EQ(progress->Find(1034)->kind, kelvo::resources::ControlKind::SkinButton);
}

TEST(DialogTemplates, IdsAreUniqueAndUnknownOnesAbsent) {
    for (int id : {kelvo::resources::kMainDialogId, kelvo::resources::kMessageBoxDialogId,
                   kelvo::resources::kProgressDialogId}) {
        const kelvo::resources::DialogTemplate* t = kelvo::resources::FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        // insert reports false for an id already in the set, which names the repeated control. The
        // set is new for each template, as different dialogs may use the same id, such as 1045.
        std::set<int> ids;
        for (const kelvo::resources::DialogControl& control : t->controls)
            EXPECT_TRUE(ids.insert(control.id).second)
                << "template " << id << " repeats " << control.id;
        // An id that no control has gives null and not some default control.
        EXPECT_EQ(t->Find(4242), nullptr);
    }
    // The same holds for templates: an unknown dialog id gives null.
    EXPECT_EQ(kelvo::resources::FindDialogTemplate(230), nullptr);
}

}  // namespace

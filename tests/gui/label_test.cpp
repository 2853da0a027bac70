/*
 * Checks the text, state and key handling of labels without opening a window, by giving them a
 * font that is not registered. The fixture holds a root widget; labels are added to it and events
 * go in through the root, so routing and focus are tested along with editing. Focus is kept in a
 * static member, so the widget statics are reset around each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/label.h"
#include "tests/support/event_probe.h"

using QVX::CRect;

// Without a window: the font is not registered, so labels render nothing
// and only their text, state and event handling are seen.
namespace
{

const char* NO_FONT = "no-such-font";
const SDL_Color BLACK = {0, 0, 0, 0};

SDL_Event typed(SDLKey sym, Uint16 unicode)
{
    SDL_Event e = zvtest::key(SDL_KEYDOWN, sym);
    // SDL 1.2 carries the typed character apart from the key symbol. The tests set both, so they
    // can pair a key with any character or with none.
    e.key.keysym.unicode = unicode;
    return e;
}

class LabelTest : public ::testing::Test
{
protected:
    void SetUp() override { zvtest::resetWidgetStatics(); }
    void TearDown() override
    {
        // The tree is emptied before the statics are reset, so nothing done while the widgets go
        // away carries over to the next test.
        root.destroyAllWidgets();
        zvtest::resetWidgetStatics();
    }

    // The name comes from the number of children, so it is unique as long as widgets are only
    // removed all together. The pointer returned is valid until then.
    CLabel* add(const std::string& text, bool editable)
    {
        CLabel* label = new CLabel(CRect(10, 10, 200, 30), text, NO_FONT, BLACK, 0, CLabel::ELA_LEFT, CLabel::ELV_TOP);
        label->setEditable(editable);
        EXPECT_TRUE(root.addWidget(label, "label" + std::to_string(root.getNumWidgets())));
        return label;
    }

    // Hands a key press to the tree, as a screen does.
    bool press(SDLKey sym, Uint16 unicode)
    {
        SDL_Event e = typed(sym, unicode);
        return root.handleEvent(e, 0, 0);
    }

    CWidget root{CRect(0, 0, 1024, 768), nullptr, 0};
};

} // namespace

TEST_F(LabelTest, KeepsItsValuesAndDrawsNothingWithAnUnknownFont)
{
    const SDL_Color red = {255, 0, 0, 0};
    CLabel label(CRect(1, 2, 3, 4), "hola", NO_FONT, red, 7, CLabel::ELA_CENTER, CLabel::ELV_BOTTOM);
    EXPECT_EQ("hola", label.getText());
    EXPECT_EQ(NO_FONT, label.getFont());
    EXPECT_EQ(255, label.getColor().r);
    EXPECT_EQ(7, label.getZ());
    EXPECT_EQ(CLabel::ELA_CENTER, label.getAlign());
    EXPECT_EQ(CLabel::ELV_BOTTOM, label.getVAlign());
    EXPECT_FALSE(label.isEditable());
    EXPECT_EQ(nullptr, label.getSprite());
    EXPECT_EQ(CRect(1, 2, 3, 4), label.getGeom());

    // The setters keep the new values even though nothing can be rendered with them.
    label.setText("adios");
    label.setFont("other");
    label.setColor(BLACK);
    EXPECT_EQ("adios", label.getText());
    EXPECT_EQ("other", label.getFont());
    EXPECT_EQ(0, label.getColor().r);
    EXPECT_EQ(nullptr, label.getSprite());
}

TEST_F(LabelTest, OnlyAnEditableLabelIsHitByTheMouse)
{
    std::vector<std::string> log;
    zvtest::EventProbe probe(log);
    probe.listen(&root, "root", {EV_MOUSE_DOWN});
    root.setEventBubbling(true);
    CLabel* label = add("texto", false);
    probe.listen(label, "label", {EV_MOUSE_DOWN}, {EV_MOUSE_DOWN});

    // Qualified because the fixture has its own press(), which sends keys. The point (20, 20) lies
    // inside the label, yet the root gets the click and the focus while the label is not editable.
    SDL_Event e = zvtest::press(20, 20);
    root.handleEvent(e, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"root:0"}, log);
    EXPECT_EQ(&root, CWidget::st_focusedWidget);

    log.clear();
    label->setEditable(true);
    e = zvtest::press(20, 20);
    EXPECT_TRUE(root.handleEvent(e, 0, 0));
    // The root is not in the log although bubbling is on for it.
    EXPECT_EQ(std::vector<std::string>{"label:0"}, log);
    EXPECT_EQ(label, CWidget::st_focusedWidget);
}

TEST_F(LabelTest, EditingByKeyPresses)
{
    struct Key {
        SDLKey sym;
        Uint16 unicode;
        // What handleEvent must return, which is separate from whether the text changes: backspace
        // on an empty text is handled and changes nothing.
        bool handled;
        const char* text; // after the press
    };
    struct Case {
        const char* name;
        const char* start;
        std::vector<Key> keys;
    };
    // Backspace drops continuation bytes from the end and then one byte more. For the euro sign
    // that removes AC, 82 and E2; for "ab" followed by two stray bytes it also takes the b,
    // leaving "a". A character such as 0xE9 = 233 is above 127, so the key is left unhandled.
    const std::vector<Case> cases = {
        {"backspace down to empty and beyond",
         "ab",
         {{SDLK_BACKSPACE, 8, true, "a"}, {SDLK_BACKSPACE, 8, true, ""}, {SDLK_BACKSPACE, 8, true, ""}}},
        {"delete acts as backspace", "xy", {{SDLK_DELETE, 127, true, "x"}}},
        {"typing appends", "", {{SDLK_h, 'h', true, "h"}, {SDLK_i, 'I', true, "hI"}, {SDLK_SPACE, ' ', true, "hI "}}},
        {"control characters are typed", "a", {{SDLK_RETURN, '\r', true, "a\r"}, {SDLK_TAB, '\t', true, "a\r\t"}}},
        {"a key without a character is handled and types nothing", "a", {{SDLK_LSHIFT, 0, true, "a"}}},
        {"a character above 127 is refused", "a", {{SDLK_WORLD_73, 0xE9, false, "a"}, {SDLK_a, 0x20AC, false, "a"}}},
        // Backspace removes whole UTF-8 characters: n with tilde (2 bytes),
        // the euro sign (3 bytes), a musical symbol (4 bytes).
        {"backspace removes a whole character",
         "a\xC3\xB1\xE2\x82\xAC\xF0\x9D\x84\x9E",
         {{SDLK_BACKSPACE, 8, true, "a\xC3\xB1\xE2\x82\xAC"},
          {SDLK_BACKSPACE, 8, true, "a\xC3\xB1"},
          {SDLK_BACKSPACE, 8, true, "a"},
          {SDLK_BACKSPACE, 8, true, ""}}},
        // A stray continuation byte goes with what is before it.
        {"backspace over broken UTF-8", "ab\x80\x80", {{SDLK_BACKSPACE, 8, true, "a"}}},
        {"backspace over lone continuation bytes", "\x80\x80", {{SDLK_BACKSPACE, 8, true, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLabel* label = add(c.start, true);
        for (const Key& k : c.keys) {
            EXPECT_EQ(k.handled, press(k.sym, k.unicode));
            EXPECT_EQ(k.text, label->getText());
        }
        // A label left over from one case would still be editable and could take the keys meant
        // for the next.
        root.destroyAllWidgets();
    }
}

TEST_F(LabelTest, ALabelThatIsNotEditableLeavesKeysToOthers)
{
    std::vector<std::string> log;
    zvtest::EventProbe probe(log);
    CLabel* label = add("fijo", false);
    CWidget* other = new CWidget(CRect(0, 0, 10, 10), nullptr, 5);
    root.addWidget(other, "other");
    probe.listen(other, "other", {EV_KEY_DOWN}, {EV_KEY_DOWN});

    // The result is true because the other widget handles the key, not the label, whose text stays
    // the same.
    EXPECT_TRUE(press(SDLK_BACKSPACE, 8));
    EXPECT_TRUE(press(SDLK_a, 'a'));
    EXPECT_EQ("fijo", label->getText());
    EXPECT_EQ(2u, log.size());

    // An editable label in front takes the key first.
    label->setEditable(true);
    EXPECT_TRUE(press(SDLK_a, 'a'));
    EXPECT_EQ("fijoa", label->getText());
    // Still two entries: the label, at z 0, took the last key and the widget at z 5 did not see
    // it.
    EXPECT_EQ(2u, log.size());
}

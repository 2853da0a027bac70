/*
 * Checks how CText turns markup into a list of CLabel pieces, and what is left of the text, the
 * pieces and the height when the markup cannot be used. A text is laid out by its constructor and
 * again by setText; the tests then read the result through getLines, getText and getGeom. Markup
 * that is not well formed is reported on stderr, while an img without src raises a CException.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/label.h"
#include "gui/text.h"
#include "platform/kscommon/exception.h"

using QVX::CRect;

// Without a window: the font is not registered, so nothing has a size and
// every word fits on the first line; what is seen is how the markup turns
// into line pieces.
namespace
{

const SDL_Color BLACK = {0, 0, 0, 0};

// Copies the strings out in layout order, so the result can be compared after a later setText has
// replaced the labels.
std::vector<std::string> lineTexts(const CText& text)
{
    std::vector<std::string> out;
    for (const CLabel* line : text.getLines())
        out.push_back(line->getText());
    return out;
}

} // namespace

TEST(Text, MarkupBecomesLinePieces)
{
    struct Case {
        const char* markup;
        std::vector<std::string> lines;
    };
    // Runs of blanks, tabs and line ends shrink to one space and vanish at both ends. A comment,
    // an element or a backslash ends the current piece, and the content of b and br is dropped.
    // References become UTF-8: &#233; gives the bytes C3 A9. The last literal is split after \x91
    // because the a of "and" would otherwise be read as one more hex digit.
    const std::vector<Case> cases = {
        {"Hola mundo", {"Hola mundo"}},
        {"  uno\n\tdos   tres \r\n", {"uno dos tres"}},
        {"&lt;b&gt; &amp; &quot;x&apos;", {"<b> & \"x'"}},
        {"&#233;&#x20AC;", {"\xC3\xA9\xE2\x82\xAC"}},
        {"<![CDATA[a <b> c]]>", {"a <b> c"}},
        {"a<!-- nada -->b", {"a", "b"}},
        {"<b>bold</b>", {}},
        {"antes <b>bold</b> despues", {"antes", "despues"}},
        {"a<br/>b<br>ignored</br>c", {"a", "b", "c"}},
        {"uno \\ dos", {"uno", "dos"}},
        {"\\", {}},
        {"   ", {}},
        {"\xC3\x91"
         "and\xC3\xBA",
         {"\xC3\x91"
          "and\xC3\xBA"}},
    };
    for (const Case& c : cases) {
        CText text(CRect(0, 0, 300, 10), nullptr, 0, "no-such-font", c.markup, BLACK);
        EXPECT_EQ(c.lines, lineTexts(text)) << "markup '" << c.markup << "'";
        EXPECT_TRUE(text.getImages().empty());
        for (const CLabel* line : text.getLines()) {
            EXPECT_EQ("no-such-font", line->getFont());
            EXPECT_EQ(CLabel::ELA_LEFT, line->getAlign());
            EXPECT_EQ(CLabel::ELV_TOP, line->getVAlign());
            EXPECT_EQ(0, line->getZ());
        }
    }
}

TEST(Text, TextThatIsNotWellFormedIsLoggedAndShowsNothing)
{
    // Starts with one line on show, so that the failed parse below has something to remove. The
    // layout set the height to 0, hence the setSize that gives a height worth checking.
    CText text(CRect(0, 0, 300, 42), nullptr, 0, "no-such-font", "uno", BLACK);
    ASSERT_EQ(1u, text.getLines().size());
    EXPECT_EQ(0, text.getGeom().h);
    text.setSize(300, 42);

    testing::internal::CaptureStderr();
    text.setText("uno < dos");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(0u, log.find("CText::parseText Error parsing text in (")) << log;
    EXPECT_NE(std::string::npos, log.find(") : ")) << log;
    EXPECT_EQ('\n', log.back());
    EXPECT_TRUE(text.getLines().empty());
    EXPECT_EQ(42, text.getGeom().h);

    // An empty text shows nothing either and keeps the height.
    text.setText("dos");
    // Sets the height again in case laying out "dos" changed it.
    text.setSize(300, 42);
    text.setText("");
    EXPECT_TRUE(text.getLines().empty());
    EXPECT_EQ(42, text.getGeom().h);
    EXPECT_EQ("", text.getText());
}

TEST(Text, TheSameTextIsNotLaidOutAgain)
{
    CText text(CRect(0, 0, 300, 10), nullptr, 0, "no-such-font", "uno dos", BLACK);
    ASSERT_EQ(1u, text.getLines().size());
    // The address identifies the label: an equal pointer after setting the same string means the
    // pieces were kept. It is not used once "tres" is set.
    const CLabel* line = text.getLines().front();
    text.setText("uno dos");
    ASSERT_EQ(1u, text.getLines().size());
    EXPECT_EQ(line, text.getLines().front());
    text.setText("tres");
    EXPECT_EQ(std::vector<std::string>{"tres"}, lineTexts(text));
}

TEST(Text, AnImageWithoutSourceThrowsAndKeepsWhatWasLaidOut)
{
    try {
        // The constructor itself lays out the markup, so the exception leaves it and the failure
        // line is reached only if nothing was thrown.
        CText text(CRect(0, 0, 300, 10), nullptr, 0, "no-such-font", "a<img spacing='3'/>", BLACK);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(-13, e.obtenerCodigo());
        EXPECT_STREQ("CResourceLoader::queryAttribute Atributo src obligatorio en el elemento img \n",
                     e.obtenerDescripcion());
    }

    CText text(CRect(0, 0, 300, 10), nullptr, 0, "no-such-font", "", BLACK);
    // The string is stored before the layout runs, and pieces are added as the markup is walked:
    // "uno" is already there when img throws, and " dos" is not reached.
    EXPECT_THROW(text.setText("uno <img/> dos"), CException);
    EXPECT_EQ("uno <img/> dos", text.getText());
    EXPECT_EQ(std::vector<std::string>{"uno"}, lineTexts(text));
}

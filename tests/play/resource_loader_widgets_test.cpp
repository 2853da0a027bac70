/*
 * Builds widget trees from XML strings to check the element handlers for the world view and the
 * game toolbar. Each test first makes sure that both handlers are registered, then passes its
 * markup through build, which parses it and hands the document to the GUI loader. One test looks
 * the widgets up by name and compares their attributes; the other expects incomplete elements to
 * throw.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <tinyxml.h>

#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "play/game_toolbar.h"
#include "play/world_view.h"
#include "worldfiles/resource_loader.h"

namespace
{

void registerHandlers()
{
    // The handler table is static and outlives a single test, so a name is registered just when it
    // is absent. Either test can then run alone or after the other.
    if (CResourceLoader::st_elementHandlers.count("worldview") == 0)
        CResourceLoader::registerElementHandler("worldview", &Zarvoline::ResourceLoader::createWorldView);
    if (CResourceLoader::st_elementHandlers.count("gametoolbar") == 0)
        CResourceLoader::registerElementHandler("gametoolbar", &Zarvoline::ResourceLoader::createGameToolbar);
}

WidgetTreePtr build(const char* xml)
{
    // The document is freed when build returns or throws, so the returned tree must not depend on
    // it.
    std::unique_ptr<TiXmlDocument> document(CResourceLoader::loadDocumentFromString(xml));
    if (!document)
        return WidgetTreePtr();
    return WidgetTreePtr(CResourceLoader::createGUIFromXML("", document.get()));
}

TEST(GameElementHandlers, BuildTheirWidgetsWithTheCommonAttributesTheyApply)
{
    registerHandlers();
    // Several attributes are given values that differ from the ones expected below, so a handler
    // that started to apply them would be noticed: angle is 30 here and must read 0, xscale is 2
    // and must read 1.
    WidgetTreePtr root = build(R"(<void name="root" w="1024" h="768">
        <worldview name="worldView" x="10" y="20" w="300" h="200" z="4" cursor="3" draggable="false"
                   visible="false" bubbling="true" clipping="false" focus="false" drawmode="stretch" angle="30"
                   xscale="2">
          <void name="inside" w="5" h="5"/>
          <param name="p" value="x"/>
        </worldview>
        <gametoolbar name="toolbar" x="1" y="2" w="50" h="60" z="-1" cursor="1" clipping="true">
          <void name="tool_pen" w="5" h="5"/><void name="tool_acc" w="5" h="5"/>
          <void name="tool_dec" w="5" h="5"/><void name="tool_eraser" w="5" h="5"/>
          <void name="tool_eraseall" w="5" h="5"/><void name="tool_undo" w="5" h="5"/>
          <void name="simul_play" w="5" h="5"/><void name="simul_stop" w="5" h="5"/>
          <void name="simul_camera" w="5" h="5"/><void name="simul_camera_sel" w="5" h="5"/>
          <void name="simul_zoomin" w="5" h="5"/><void name="simul_zoomout" w="5" h="5"/>
          <void name="simul_hand" w="5" h="5"/><void name="simul_house" w="5" h="5"/>
        </gametoolbar>
      </void>)");
    ASSERT_TRUE(root);

    auto* view = dynamic_cast<Zarvoline::CWorldView*>(root->getWidget("worldView"));
    // The cast gives null both when the name is not found and when the element was built as
    // another widget type. The assertion stops the test before the pointer is used.
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(QVX::CRect(10, 20, 300, 200), view->getGeom());
    EXPECT_EQ(4, view->getZ());
    EXPECT_EQ(3u, view->getCursor());
    EXPECT_TRUE(view->getEventBubbling());
    EXPECT_FALSE(view->getClipping());
    EXPECT_FALSE(view->getFocus());
    EXPECT_EQ(CWidget::EDM_STRETCH, view->getDrawMode());
    // Draggable whatever the element says; visibility, angle, scales and
    // parameters are not taken.
    EXPECT_TRUE(view->isDraggable());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(0.0f, view->getAngle());
    EXPECT_EQ(1.0f, view->getScaleX());
    std::string p;
    EXPECT_FALSE(view->getDataStore().get<std::string>("p", p));
    // The param beside it is dropped, yet the child element must still be built under the view.
    EXPECT_NE(nullptr, view->getWidget("inside"));

    auto* toolbar = dynamic_cast<Zarvoline::CGameToolbar*>(root->getWidget("toolbar"));
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(QVX::CRect(1, 2, 50, 60), toolbar->getGeom());
    EXPECT_EQ(-1, toolbar->getZ());
    EXPECT_EQ(1u, toolbar->getCursor());
    EXPECT_TRUE(toolbar->getClipping());
    EXPECT_TRUE(toolbar->isDraggable());
    EXPECT_NE(nullptr, toolbar->getWidget("tool_pen"));
}

TEST(GameElementHandlers, MissingRequiredAttributesThrowTheLoadersError)
{
    registerHandlers();
    // The first worldview has no w and the gametoolbar has no name. The third worldview has name,
    // w and h itself but holds an incomplete widget, so an error raised while building a child
    // must also reach the caller.
    for (const char* xml : {"<void name=\"r\" w=\"9\" h=\"9\"><worldview name=\"v\" h=\"20\"/></void>",
                            "<void name=\"r\" w=\"9\" h=\"9\"><gametoolbar w=\"20\" h=\"20\"/></void>",
                            "<void name=\"r\" w=\"9\" h=\"9\"><worldview name=\"v\" w=\"5\" h=\"5\">"
                            "<widget name=\"bad\" w=\"1\" h=\"1\"/></worldview></void>"}) {
        SCOPED_TRACE(xml);
        try {
            build(xml);
            ADD_FAILURE() << "nothing thrown";
        } catch (const CException& e) {
            EXPECT_EQ(-13, e.obtenerCodigo()) << e.obtenerDescripcion();
        }
    }
}

} // namespace

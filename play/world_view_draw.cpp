// CWorldView's drawing: the background's layers around the world, the edit
// overlay, the entities, the floating labels and the stroke being drawn.

#include "play/world_view.h"

#include "media/frame_cache.h"
#include "world/draw_utils.h"
#include "world/entity.h"
#include "world/world.h"

namespace Zarvoline
{

namespace
{

// Foreground layers below this index move with the parallax.
const unsigned FOREGROUND_PARALLAX_LAYERS = 5;

const SDL_Color PEN_COLOUR = {0, 255, 0, 255};
const SDL_Color ACCEL_COLOUR = {255, 0, 0, 255};
const SDL_Color DECEL_COLOUR = {0, 0, 255, 255};

} // namespace

// Needs a world; draw calls it only when there is one.
void CWorldView::chooseCursor()
{
    if (m_world->getState() != WS_EDITING) {
        setCursor(CURSOR_RUNNING);
        return;
    }
    unsigned k = static_cast<unsigned>(getTool());
    // A held button overrides the tool here just as it does in dragMove, so the cursor shows what
    // the drag will do.
    if (m_panning)
        k = TOOL_HAND;
    else if (m_rightErasing)
        k = TOOL_ERASER;
    // The bound keeps a tool value outside the table from reading past it; such a value gets frame
    // 0.
    setCursor(k < 8 ? toolCursorIndexes[k] : 0);
}

void CWorldView::draw()
{
    if (!m_visible)
        return;
    // Checked before anything is pushed, so that a throw leaves the GL state alone.
    if (m_world != nullptr && (m_world->getState() < WS_EDITING || m_world->getState() > WS_SUCCESS))
        throw CException(-1, "CWorldView::draw Unknow world state !\n");
    preDraw();
    drawBackground();
    if (m_world != nullptr) {
        chooseCursor();
        // Done before drawPhysWorld reads the offset, so the cabin is centred in this same frame.
        // While following is on, a pan made during a run is replaced at the next drawing.
        if (m_world->getState() == WS_RUNNING && m_followCamera) {
            const b2Vec2 cabin = m_world->getTriskelionPos();
            lookAt(cabin.x, cabin.y, m_camera.currentZoomValue());
        }
        drawPhysWorld();
    }
    drawSubWidgets();
    postDraw();
}

void CWorldView::drawLayer(CWidget* layer, int shift)
{
    if (layer == nullptr)
        return;
    // The original place is kept and put back afterwards, so shifts do not add up from frame to
    // frame.
    const QVX::CRect geom = layer->getGeom();
    layer->setVisible(true);
    layer->setPosicion(geom.x - static_cast<float>(shift), geom.y);
    layer->draw();
    layer->setPosicion(geom.x, geom.y);
    layer->setVisible(false);
}

void CWorldView::drawPhysWorld()
{
    if (m_world == nullptr)
        return;
    const EWorldState state = m_world->getState();
    const b2Vec2 size = worldSize();
    const int centre = parallaxCentre();
    const b2Vec2 scale = m_camera.getScale();
    const b2Vec2 offset = m_camera.getOffset();

    CFrameCache* cache = CFrameCache::getInstance();
    cache->pushMatrix();
    // Scaling acts on world points before this shift. With a width of 800, offset.x 100 and scale
    // 2 the shift is 400 - 200 = 200, so wx 150 lands at 300 + 200 = 500.
    cache->translate(m_geom.w / 2.0f - offset.x * scale.x, m_geom.h / 2.0f - offset.y * scale.y);
    cache->scale(scale.x, scale.y);

    if (m_background != nullptr) {
        m_background->setPosicion(0.0f, 0.0f);
        m_background->setSize(size.x, size.y);
        m_background->draw();
        // Counts down so that lower numbers are painted over higher ones.
        for (unsigned k = PARALLAX_LAYERS; k >= 1; --k) {
            CWidget* layer = m_background->getWidgetRecursive("layer" + std::to_string(k));
            // With centre at 600, layers 5 to 1 shift by 0, 120, 150, 200 and 300. The cast keeps
            // the division signed, so a negative centre does not wrap.
            drawLayer(layer, k == PARALLAX_LAYERS ? 0 : centre / static_cast<int>(k + 1));
        }
    }

    if (state == WS_EDITING && m_editOverlay != nullptr) {
        m_editOverlay->setPosicion(0.0f, 0.0f);
        m_editOverlay->setSize(size.x, size.y);
        m_editOverlay->draw();
    }

    std::vector<CEntity*> entities;
    entities.reserve(m_world->getEntities().size());
    for (const auto& entry : m_world->getEntities())
        entities.push_back(entry.second.get());
    const float t = static_cast<float>(m_world->getStepAccumulator()) / 1000.0f;
    for (CEntity* entity : entities)
        entity->draw(t);

    for (CWidget* label : m_labels)
        label->draw();

    // Comes after the labels are drawn, so a new one first appears in the next frame and not at
    // its source's position.
    launchFloatingLabels(m_world->getTriskelionPos());

    if (m_background != nullptr) {
        m_background->setPosicion(0.0f, 0.0f);
        m_background->setSize(size.x, size.y);
        for (unsigned k = 0; k < FOREGROUND_LAYERS; ++k) {
            CWidget* layer = m_background->getWidgetRecursive("overlayer" + std::to_string(k));
            // With centre at 600, the first five shift by 600, 300, 200, 150 and 120; the rest
            // stay fixed to the world.
            drawLayer(layer, k < FOREGROUND_PARALLAX_LAYERS ? centre / static_cast<int>(k + 1) : 0);
        }
    }

    // Painted last, over the foreground layers, but before the matrix is popped because its points
    // are in world units.
    drawStroke();

    cache->popMatrix();
}

void CWorldView::drawStroke()
{
    const ETool tool = getTool();
    if (m_panning || m_rightErasing || !CTrackEditor::isDrawingTool(tool))
        return;
    const SDL_Color colour = tool == TOOL_PEN ? PEN_COLOUR : tool == TOOL_ACCEL ? ACCEL_COLOUR : DECEL_COLOUR;
    for (const auto& segment : m_editor.previewSegments())
        DrawUtils::drawVec(segment.first, segment.second, colour);
}

} // namespace Zarvoline

// Feeds arbitrary sequences of SDL events to a widget tree with transformed,
// draggable, bubbling and self-modifying widgets, scroll, grid and list box.
#include <cstddef>
#include <cstdint>
#include <string>

#include <SDL/SDL_events.h>

#include "gui/button.h"
#include "gui/event_wrapper.h"
#include "gui/grid_widget.h"
#include "gui/list_box.h"
#include "gui/scroll_widget.h"
#include "gui/widget.h"

namespace
{

// Reads the input a byte at a time, zero once it is used up.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    // The position stops at the end of the input instead of running past it, so the event loop's
    // test of pos against size ends the run.
    int byte() { return pos < size ? data[pos++] : 0; }
    int word() { return byte() | (byte() << 8); }
    // Two bytes wrapped into -32768 to 32767: a word of 65535 comes back as -1.
    int signedWord() { return static_cast<int16_t>(word()); }
};

// Handlers that change the tree while events are routed through it.
struct Mutator {
    CWidget* root = nullptr;
    CListBox* list = nullptr;
    CWidget* extra = nullptr;
    // Counts calls of onClick and onDrop together, so a drop also shifts what the next click does.
    int round = 0;

    // Hides or shows the clicked widget and moves it in z while its event is still being routed.
    // In round 0 a visible widget stays visible (0 % 3 is 0) and gets z 0; the counter is then 1,
    // so the result is false. In round 1 it is hidden, gets z 1, and the result is true, because
    // the return reads the counter after the increment.
    bool onClick(const SEvent& e)
    {
        e.widget->setVisible(!e.widget->isVisible() || round % 3 == 0);
        e.widget->setZ(round++ % 5);
        return round % 2 == 0;
    }
    bool onKey(const SEvent&)
    {
        // Add or take back a child of the root during key routing.
        if (extra == nullptr) {
            extra = new CWidget(QVX::CRect(0, 0, 50, 50), nullptr, -1);
            root->addWidget(extra, "extra");
        } else {
            // The child leaves the tree before it is deleted, or the root would be left pointing
            // at freed memory. Clearing extra afterwards makes the next key press add a new one.
            root->removeWidget(extra);
            delete extra;
            extra = nullptr;
        }
        return false;
    }
    // Lays the list out again from inside the drop that the list itself is reporting.
    bool onDrop(const SEvent&)
    {
        list->updateElements();
        return round++ % 2 == 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    // These statics outlive a call, and the fuzzer makes many calls in one process. Without the
    // reset an input's result would depend on the inputs run before it.
    CWidget::st_focusedWidget = nullptr;
    CWidget::st_dragOrigin = nullptr;
    // Each scale lies between 0.5 and about 4.48 (0.5 + 255 / 64), so it can't be zero.
    CWidget::st_xScale = 0.5f + in.byte() / 64.0f;
    CWidget::st_yScale = 0.5f + in.byte() / 64.0f;

    CWidget root(QVX::CRect(0, 0, 1024, 768), nullptr, 0);
    Mutator mutator;
    mutator.root = &root;

    CWidget* turned = new CWidget(QVX::CRect(100, 100, 200, 100), nullptr, 2);
    turned->setAngle(static_cast<float>(in.byte()));
    turned->setScale(0.5f + in.byte() / 100.0f, 0.5f + in.byte() / 100.0f);
    turned->setEventBubbling(in.byte() & 1);
    root.addWidget(turned, "turned");

    CButton* button = new CButton(QVX::CRect(10, 10, 60, 20), nullptr, 1);
    button->setDraggable(true);
    button->subscribeEvent(EV_CLICK, MakeEventWrapper(&Mutator::onClick, &mutator, nullptr));
    // Starting a drag runs the same handler as a click, so the button may be hidden or change its
    // z just as it is being picked up.
    button->subscribeEvent(EV_DRAG_START, MakeEventWrapper(&Mutator::onClick, &mutator, nullptr));
    turned->addWidget(button, "button");

    CListBox* list = new CListBox(QVX::CRect(300, 300, 100, 100), nullptr, 3, CListBox::LB_VERTICAL);
    mutator.list = list;
    for (int i = 0; i < 3; ++i) {
        CButton* item = new CButton(QVX::CRect(0, 0, 80, 20), nullptr, i);
        item->setDraggable(true);
        item->subscribeEvent(EV_DRAG_START, MakeEventWrapper(&Mutator::onClick, &mutator, nullptr));
        list->addWidget(item, "item" + std::to_string(i));
    }
    list->subscribeEvent(EV_DROP, MakeEventWrapper(&Mutator::onDrop, &mutator, nullptr));
    list->updateElements();
    root.addWidget(list, "list");

    CGridWidget* grid = new CGridWidget(QVX::CRect(500, 0, 200, 100), nullptr, 4, 2, 4);
    // The padding is 0, 20 or 40: the remainder is taken first, then multiplied.
    grid->setXPadding(in.byte() % 3 * 20);
    grid->setYPadding(in.byte() % 3 * 20);
    for (unsigned c = 0; c < 4; ++c) {
        CButton* cell = new CButton(QVX::CRect(0, 0, 15, 15), nullptr, 0);
        cell->setName("cell" + std::to_string(c));
        // The cells go to (0, 0), (1, 1), (0, 2) and (1, 3), so occupied places and gaps
        // alternate.
        grid->addCellWidget(cell, c % 2, c);
    }
    grid->updateElements();
    root.addWidget(grid, "grid");

    CScrollWidget* scroll = new CScrollWidget(QVX::CRect(700, 300, 200, 200), nullptr, 1, CScrollWidget::YBP_RIGHT,
                                              CScrollWidget::XBP_BOTTOM, CScrollWidget::SM_BOTH);
    scroll->addWidget(new CButton(QVX::CRect(0, 0, 20, 20), nullptr, 1), "scroll_button_up");
    scroll->addWidget(new CButton(QVX::CRect(0, 0, 20, 20), nullptr, 1), "scroll_button_down");
    scroll->addWidget(new CWidget(QVX::CRect(0, 0, 20, in.byte()), nullptr, 2), "scroll_bg");
    scroll->addWidget(new CWidget(QVX::CRect(0, 0, 20, 20), nullptr, 1), "scroll_slider");
    // The content is 0 to 65535 high inside a scroll widget of height 200, so it may be empty,
    // fit, or overflow by far.
    scroll->addWidget(new CWidget(QVX::CRect(0, 0, 180, in.word()), nullptr, 3), "widget_cont");
    scroll->setupWidgets();
    scroll->updateScrollVisibility();
    root.addWidget(scroll, "scroll");
    root.subscribeEvent(EV_KEY_DOWN, MakeEventWrapper(&Mutator::onKey, &mutator, nullptr));

    // Every round takes at least the byte that picks the event, so the loop ends. An event cut
    // short by the end of the input is filled up with zeros: a last byte of 4 becomes a key
    // release of key 0.
    while (in.pos < in.size) {
        SDL_Event e = {};
        switch (in.byte() % 6) {
        case 0:
        case 1:
            e.type = in.byte() & 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            // Buttons 1 to 5, which in SDL 1.2 include the two wheel directions.
            e.button.button = static_cast<Uint8>(1 + in.byte() % 5);
            e.button.x = static_cast<Uint16>(in.word());
            e.button.y = static_cast<Uint16>(in.word());
            break;
        case 2:
        case 3:
            e.type = SDL_MOUSEMOTION;
            e.motion.x = static_cast<Uint16>(in.word());
            e.motion.y = static_cast<Uint16>(in.word());
            e.motion.xrel = static_cast<Sint16>(in.signedWord());
            e.motion.yrel = static_cast<Sint16>(in.signedWord());
            break;
        case 4:
            e.type = in.byte() & 1 ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = static_cast<SDLKey>(in.byte());
            break;
        default:
            e.type = SDL_USEREVENT;
            e.user.code = in.byte() % 20;
            break;
        }
        root.handleEvent(e, in.byte(), in.byte());
        int col = 0;
        int row = 0;
        // The coordinates may be negative or far outside the grid. The cell found is not looked
        // at; the call only has to return.
        grid->getCellFromCoords(in.signedWord(), in.signedWord(), col, row);
    }

    // Must come after the loop, which still uses grid, and while mutator is alive, since the
    // widgets' handlers point at it.
    root.destroyAllWidgets();
    // Focus and drag may still name a widget that was just destroyed, so both are cleared before
    // root itself goes out of scope.
    CWidget::st_focusedWidget = nullptr;
    CWidget::st_dragOrigin = nullptr;
    CWidget::st_xScale = 1.0f;
    CWidget::st_yScale = 1.0f;
    return 0;
}

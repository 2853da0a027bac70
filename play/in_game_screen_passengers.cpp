// The play screen's passenger panel, the passenger rows of the final dialog
// and the win panel's score.

#include <algorithm>
#include <string>

#include "gui/anim_manager.h"
#include "gui/label.h"
#include "gui/pos_anim.h"
#include "gui/progress_bar.h"
#include "gui/sequence_anim.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "world/passenger.h"
#include "world/world.h"

// Copies each passenger's score and satisfaction from the world into its panel slot and its
// final-dialog row, fills the win panel's figures, and brings slots in from the right edge. The
// per-frame update relies on state left by the previous call: the popup timers, the last scores
// and the visibility of "emocionfull". The win panel takes its charge lines from chargesOf, so
// they agree with the total shown. An entrance started by animPassenger hands over to woosh when
// its animation ends.
void CInGameScreen::updatePassengers(unsigned ms)
{
    for (unsigned i = 0; i < m_passengerSlots.size() && i < PASSENGER_SLOTS; ++i) {
        CWidget* slot = m_passengerSlots[i];
        CWidget* row = m_finalDialog->tryGetWidget<CWidget>(passenger_names[i]);
        CWidget* face = m_root->tryGetWidget<CWidget>("caraanim" + std::to_string(i + 1));
        Zarvoline::CPassenger* passenger = nullptr;
        if (!slot->getDataStore().get<Zarvoline::CPassenger*>("passenger", passenger) || passenger == nullptr)
            continue;
        const float score = passenger->getScore();
        m_popupTimers[i] += ms;
        // A gain within POPUP_MS of the last popup gets none, not even later, because the last
        // score moves on every frame regardless.
        if (m_popupTimers[i] >= POPUP_MS && score > m_lastScores[i]) {
            m_popupTimers[i] = 0;
            CWidget* popup = m_root->getWidget("masuno" + std::to_string(i));
            if (popup == nullptr)
                throw CException(-13, "CWidget::tryGetWidget Could not find widget %s \n",
                                 ("masuno" + std::to_string(i)).c_str());
            popup->setVisible(true);
        }
        const float factor = passenger->getScoreFactor();
        slot->tryGetWidget<CProgressBar>("emocion")->setProgress(100.0f * factor);
        row->tryGetWidget<CProgressBar>("progress")->setProgress(100.0f * factor);
        m_lastScores[i] = score;
        row->tryGetWidget<CLabel>("score")->setText(std::to_string(static_cast<int>(100.0f * factor)));
        CWidget* full = slot->tryGetWidget<CWidget>("emocionfull");
        const bool satisfied = factor >= 1.0f;
        std::string bonus = "0";
        if (satisfied) {
            // The cast drops the fraction: a satisfied passenger with a score of 137.8 shows a
            // bonus of 37.
            bonus = std::to_string(static_cast<int>(score - 100.0f));
            // The widget's visibility still holds the previous frame's result here, so the sound
            // and the face start only on the change to satisfied. Updating it before this test
            // would silence them.
            if (!full->isVisible()) {
                playSound("happy");
                face->setVisible(true);
                face->setCurrentFrame(slot->tryGetWidget<CWidget>("cara")->getCurrentFrame());
            }
        }
        row->tryGetWidget<CWidget>("mark_fail")->setVisible(!satisfied);
        row->tryGetWidget<CWidget>("mark_ok")->setVisible(satisfied);
        full->setVisible(satisfied);
        row->tryGetWidget<CLabel>("bonus")->setText(bonus);
    }
}

void CInGameScreen::showLevelStats()
{
    Zarvoline::CWorld* world = m_worldView != nullptr ? m_worldView->getWorld() : nullptr;
    if (world == nullptr)
        return;
    const SWorldScore& score = *world->getScore();
    const SCharges charged = chargesOf(score);
    const struct {
        const char* label;
        uint32_t value;
        const char* sign;
    } lines[] = {
        {"totalVar", score.total, ""},
        {"specialVar", charged.special, "-"},
        {"restoVar", charged.untouched, "-"},
        {"normalVar", score.placed.segments, ""},
        {"acelVar", score.placed.accel, ""},
        {"decelVar", score.placed.decel, ""},
        {"restonormalVar", score.remaining.segments, ""},
        {"restoacelVar", score.remaining.accel, ""},
        {"restodecelVar", score.remaining.decel, ""},
    };
    // A zero is shown as an empty label, without its sign.
    for (const auto& line : lines)
        m_finalDialog->tryGetWidget<CLabel>(line.label)
            ->setText(line.value == 0 ? std::string() : line.sign + std::to_string(line.value));
}

// Splits the actual loss, not the nominal costs. With passengerScore 500, total 380, special cost
// 100 and untouched cost 50, taken is 120: special gets 100 and untouched the remaining 20. The
// comparison keeps the unsigned subtraction from wrapping when the total is not below the
// passengers' score.
CInGameScreen::SCharges CInGameScreen::chargesOf(const SWorldScore& score)
{
    const uint32_t taken = score.passengerScore > score.total ? score.passengerScore - score.total : 0;
    SCharges charges;
    charges.special = std::min(score.specialTrackCost, taken);
    charges.untouched = std::min(score.untouchedTrackCost, taken - charges.special);
    return charges;
}

bool CInGameScreen::animPassenger(const SEvent& e)
{
    CWidget* slot = e.widget;
    const QVX::CRect geom = slot->getGeom();
    const float right = m_root->getGeom().w;
    bind(slot, EV_ANIM_END, &CInGameScreen::woosh);
    slot->setVisible(true);
    unsigned index = 0;
    // Without a stored index the slot keeps 0 and enters with no delay.
    slot->getDataStore().get<unsigned>("index", index);
    CSequenceAnim entrance(slot, false);
    entrance.setEndNotify(nullptr);
    // Holding the slot at the right edge staggers the entrances: index 2 waits 400 ms, then slides
    // for 200 ms.
    CPosAnim wait(slot, right, right, geom.y, geom.y, index * SLIDE_MS, false);
    entrance.addAnimation(wait);
    CPosAnim slide(slot, right, geom.x, geom.y, geom.y, SLIDE_MS, false);
    slide.setEndNotify(nullptr);
    entrance.addAnimation(slide);
    m_animManager->addAnimation(entrance);
    return true;
}

// Dropping the subscription first limits the sound to one per entrance; animPassenger binds it
// again for the next.
bool CInGameScreen::woosh(const SEvent& e)
{
    e.widget->unsubscribeEvent(EV_ANIM_END);
    playSound("woosh");
    return true;
}

/*
 * Builds animation prototypes for a widget from XML elements. addAnimNode() checks the element,
 * has createAnimNode() build the object and files it in the widget's data store under its name; it
 * begins and runs nothing. createAnimNode() picks the class by the "type" attribute and calls
 * itself for the steps of a sequence.
 */
#include "gui/resource_loader.h"

#include <memory>

#include <tinyxml.h>

#include "core/logger.h"
#include "gui/alpha_anim.h"
#include "gui/animation.h"
#include "gui/key_frame_anim.h"
#include "gui/label.h"
#include "gui/label_anim.h"
#include "gui/number_anim.h"
#include "gui/oscil_anim.h"
#include "gui/pos_anim.h"
#include "gui/rotate_anim.h"
#include "gui/sequence_anim.h"
#include "gui/widget.h"
#include "gui/zoom_anim.h"
#include "platform/kscommon/exception.h"

void CResourceLoader::addAnimNode(CWidget* widget, TiXmlElement* element)
{
    const char* name = element->Attribute("name");
    if (name == nullptr)
        throw CException(-13, "XMLWidget: Falta el parámetro 'name' de la animacion\n");
    if (element->Attribute("type") == nullptr)
        throw CException(-13, "XMLWidget: Falta el parámetro 'type' de la animacion\n");

    // Throws when the name holds a value of another type (a "param").
    IAnimation* declared = nullptr;
    if (widget->getDataStore().get<IAnimation*>(name, declared)) {
        // The first declaration of a name wins: a repeated one is logged and dropped before its
        // element is built.
        CLogger::log(2, "CResourceLoader::Se ha intentado añadir la animación '%s' al DataStore del widget '%s' \n",
                     name, widget->getName().c_str());
        return;
    }
    // An unknown type is filed as null: the name is still declared.
    std::unique_ptr<IAnimation> prototype(createAnimNode(widget, element));
    widget->getAnimNames().push_back(name);
    widget->getDataStore().set<IAnimation*>(name, prototype.get());
    // Given up only after set() has returned, so that an exception from push_back() or set() still
    // frees the prototype.
    prototype.release();
}

// Returns a new object that the caller owns, or null for an unknown type. The name is not looked
// at here, so the steps of a sequence need only a type.
IAnimation* CResourceLoader::createAnimNode(CWidget* target, TiXmlElement* element)
{
    const std::string type = queryStringAttribute<std::string>(element, "type", "", true);
    // Only the exact text "true" loops; "1" or "True" does not. The alpha and number kinds are not
    // given this flag.
    const bool cycle = queryStringAttribute<std::string>(element, "cycle", "", true) == "true";
    auto integer = [element](const char* name) { return queryIntAttribute<int>(element, name, 0, true); };
    // A real truncated toward zero; one an int cannot hold counts as absent.
    auto truncated = [element](const char* name) { return queryFloatAttribute<int>(element, name, 0, true); };
    auto coordinate = [&integer](const char* name) { return static_cast<float>(integer(name)); };

    // The constructor takes both x values and then both y values, not one point after the other;
    // the zoom below does the same with widths and heights.
    if (type == "pos")
        return new CPosAnim(target, coordinate("x1"), coordinate("x2"), coordinate("y1"), coordinate("y2"),
                            static_cast<unsigned>(integer("time")), cycle);
    // The mask keeps the low byte, so 256 becomes 0 and -1 becomes 255 instead of being clamped.
    if (type == "alpha")
        return new CAlphaAnim(target, static_cast<unsigned char>(integer("a1") & 0xFF),
                              static_cast<unsigned char>(integer("a2") & 0xFF), static_cast<unsigned>(integer("time")));
    if (type == "zoom")
        return new CZoomAnim(target, truncated("w1"), truncated("w2"), truncated("h1"), truncated("h2"),
                             static_cast<unsigned>(truncated("time")), cycle);
    if (type == "rotate")
        return new CRotateAnim(target, truncated("a1"), truncated("a2"), static_cast<unsigned>(truncated("time")),
                               cycle);
    if (type == "label")
        // On a widget that is not a label it has nothing to reveal and ends at once.
        return new CLabelAnim(dynamic_cast<CLabel*>(target), static_cast<unsigned>(integer("time")), cycle);
    if (type == "number")
        return new CNumberAnim(target, integer("n1"), integer("n2"), static_cast<unsigned>(integer("time")),
                               queryStringAttribute<std::string>(element, "format", "#", true));
    if (type == "oscile") {
        // Only a capital "Y" selects the vertical axis; a missing axis, "y" or other text gives X.
        const bool yAxis = queryStringAttribute<std::string>(element, "axis", "", true) == "Y";
        return new COscilAnim(target, integer("a"), static_cast<unsigned>(integer("time")),
                              yAxis ? COscilAnim::AXIS_Y : COscilAnim::AXIS_X, cycle);
    }
    if (type == "seq") {
        // Held by a smart pointer because a bad child throws below: the half-built sequence is
        // then freed.
        std::unique_ptr<CSequenceAnim> sequence(new CSequenceAnim(target, cycle));
        for (TiXmlElement* child = element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            if (child->Attribute("type") == nullptr)
                throw CException(-13, "XMLWidget: Falta el parámetro 'type' de la animacion\n");
            // The step is built for the sequence's own target and may itself be a sequence. It is
            // passed on by reference and freed at the end of each turn; a child of unknown type
            // comes back null and is skipped.
            std::unique_ptr<IAnimation> step(createAnimNode(target, child));
            if (step)
                sequence->addAnimation(*step);
        }
        return sequence.release();
    }
    if (type == "keyframe") {
        std::unique_ptr<CKeyFrameAnim> keyFrames(new CKeyFrameAnim(target, cycle));
        for (TiXmlElement* child = element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            const char* childType = child->Attribute("type");
            // Frames are plain data, not animations, so they are read here and not by
            // createAnimNode(), which knows no type "frame". One child of another type rejects the
            // whole animation.
            if (childType == nullptr || std::string(childType) != "frame")
                throw CException(-13, "XMLWidget: Falta el parámetro 'type=frame' de la animacion 'keyframe'\n");
            CKeyFrameAnim::SKeyFrame key;
            key.frame = queryIntAttribute<unsigned>(child, "frame", 0, true);
            key.abstime = queryIntAttribute<unsigned>(child, "abstime", 0, true);
            // Keys are added in document order; nothing here sorts them by abstime.
            keyFrames->addKeyFrame(key);
        }
        return keyFrames.release();
    }
    return nullptr;
}

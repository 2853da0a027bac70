/*
 * Holds one widget tree that is built once, drawn while it exists and then dropped; the null
 * checks make a repeated load or a paint without a tree do nothing.
 */
#include "screens/loading_screen.h"

#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "platform/kscommon/exception.h"

CLoadingScreen::CLoadingScreen() {}

void CLoadingScreen::loadResources()
{
    if (m_root != nullptr)
        return;
    m_root.reset(CResourceLoader::createGUIFromXML("", "gui/loading.xml"));
    if (m_root == nullptr)
        throw CException(-14, "CLoadingScreen::loadResources Could not load main widget !\n");
}

void CLoadingScreen::unloadResources()
{
    m_root.reset();
}

void CLoadingScreen::paint(SDL_Surface*)
{
    if (m_root != nullptr)
        m_root->draw();
}

#include "screens/loading_screen.h"

#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "platform/kscommon/exception.h"

CLoadingScreen::CLoadingScreen() : m_root(nullptr) {}

CLoadingScreen::~CLoadingScreen() {}

void CLoadingScreen::loadResources()
{
    if (m_root != nullptr)
        return;
    m_root = CResourceLoader::createGUIFromXML("", "gui/loading.xml");
    if (m_root == nullptr)
        throw CException(-14, "CLoadingScreen::loadResources Could not load main widget !\n");
}

void CLoadingScreen::unloadResources()
{
    if (m_root == nullptr)
        return;
    m_root->destroyAllWidgets();
    delete m_root;
    m_root = nullptr;
}

void CLoadingScreen::paint(SDL_Surface*)
{
    if (m_root != nullptr)
        m_root->draw();
}

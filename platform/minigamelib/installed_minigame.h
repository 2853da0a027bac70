#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kscommon/minigame_id.h"

class TiXmlDocument;
class TiXmlElement;

namespace KSStatsClient
{
class CMGServerIface;
}

namespace MiniGameLib
{

class CMiniGameBase;

// The factory a minigame library exports as "_createCMiniGame".
typedef CMiniGameBase* (*TCreateMiniGameFunction)();

// What a launcher keeps for one installed minigame, and what the minigame is
// handed at start-up: its identity, where it is installed, its library file,
// its player option file and the option map that carries every setting.
//
// Option keys are flat strings whose parts are joined by "::"
// ("screen::width"). An option stored as "" counts as absent for every getter.
class CInstalledMinigame : public KSCommon::CMinigameID
{
public:
    typedef std::map<std::string, std::string> TOptionMap;

    // Joins the parts of an option key; sections in option files split at it.
    static const std::string s_k_section_separator;
    // The milliseconds of one runForAWhile.
    static const unsigned int s_k_a_while_milis = 100;

    // Invalid identity, empty paths and options, no library loaded.
    CInstalledMinigame();
    // Copies only the identity: paths and options start empty.
    CInstalledMinigame(const CInstalledMinigame& other);
    // Copies the identity, the paths and the options; the loaded library, if
    // any, stays this record's own.
    CInstalledMinigame& operator=(const CInstalledMinigame& other);
    // Does not unload a loaded library: that is the launcher's finalize.
    ~CInstalledMinigame();

    // Empties the paths and the options; also resets the identity when
    // identityToo is set.
    void setInvalidInfo(bool identityToo);
    // The identity is valid, home directory and library file are set, and the
    // screen options are present (sizes and depth at least 1). Throws like
    // getBoolOption for an invalid boolean text.
    bool hasValidInfo() const;

    // A plain prefix of file names: it ends in "/" ("./" when alone).
    const std::string& getHomeDir() const { return m_home_dir; }
    void setHomeDir(const std::string& homeDir) { m_home_dir = homeDir; }
    // Relative to the home directory.
    const std::string& getDllFile() const { return m_dll_file; }
    void setDllFile(const std::string& dllFile) { m_dll_file = dllFile; }
    // Used exactly as set, not joined to the home directory.
    const std::string& getPlayerOptionFile() const { return m_player_option_file; }
    void setPlayerOptionFile(const std::string& file) { m_player_option_file = file; }
    CMiniGameBase* getMiniGameBase() const { return m_minigame_base; }
    TOptionMap& getOptionMap() { return m_option_map; }
    const TOptionMap& getOptionMap() const { return m_option_map; }
    void setOptionMap(const TOptionMap& options);

    // False when the key is absent or its value empty (value untouched).
    bool getOption(const std::string& key, std::string& value) const;
    void setOption(const std::string& key, const std::string& value);
    // "true" or "false" exactly; any other text throws CException.
    bool getBoolOption(const std::string& key, bool& value) const;
    void setBoolOption(const std::string& key, bool value);
    // Reads the leading number of the text ("1024px" gives 1024). When no
    // number can be read, or it does not fit, value keeps what it held; the
    // result is still true: only an absent or empty option gives false.
    bool getIntOption(const std::string& key, int& value) const;
    void setIntOption(const std::string& key, int value);
    bool getFloatOption(const std::string& key, float& value) const;
    // Written with 6 significant digits: 0.8 as "0.8", 1234567 as "1.23457e+06".
    void setFloatOption(const std::string& key, float value);

    // Launcher side: loading the minigame library and driving its object.
    // Loading failures throw std::string texts; loading again first unloads
    // what is loaded.

    // Loads the library and creates the minigame object when the home
    // directory and the library file are set; else does nothing.
    void preload();
    // The same loading, when hasValidInfo(); else does nothing.
    void _loadLibrary();
    // Reads the screen options (CException when one is missing), loads the
    // library, opens the screen and initialises the minigame with server.
    // Throws CException when no minigame object exists to initialise.
    void init(KSStatsClient::CMGServerIface* server);
    // Runs the minigame for s_k_a_while_milis; false once it wants to stop.
    // Throws CException when no minigame object exists.
    bool runForAWhile();
    // The minigame's finalize and deInitVideo, then _unloadLibrary.
    void finalize();
    // Deletes the minigame object and closes the library, when there are.
    void _unloadLibrary();
    void unpreload();

    // The names in "files.txt" in the home directory, one per line, each also
    // echoed to the standard output; empty when hasValidInfo() is false or
    // the file cannot be read: no regular file (nothing is read from a FIFO
    // or a device) or one of more than 1 MiB. Never throws.
    std::vector<std::string> getFileList() const;
    // The lines of in, each echoed to echo: a last line feed gives a last
    // empty name and an empty text one empty name. Stops at a read error.
    static std::vector<std::string> readFileList(std::istream& in, std::ostream& echo);

    // One line per option, in key order, for debugging.
    std::string debugOptionMap() const;

    // Option files: XML with root "minigame_options", nested "section"
    // elements (attribute "name") and "option" elements ("key", "value").
    // An empty key means plain XML, any other the encrypted container keyed
    // with it. Loading merges into the map (the file loaded last wins per
    // key) and never clears it; saving never changes the map. Failures are
    // false results. An option file follows no symbolic link: a link is
    // neither read through nor replaced.

    // False when no player option file is set.
    bool loadPlayerOptions(const std::string& key);
    bool savePlayerOptions(const std::string& key) const;
    // The identity's default option file in the home directory, always plain.
    bool loadDefaultOptions();
    // False when the text does not parse or has no "minigame_options" root.
    bool importOptionsFromString(const std::string& xml);

    bool _loadOptionsFromXML(const std::string& path, const std::string& key);
    // Replaces the file atomically: a failed save leaves the old file intact.
    bool _saveOptionsToXML(const std::string& path, const std::string& key) const;
    // A document holding every option, each key split into sections at "::".
    std::unique_ptr<TiXmlDocument> _saveOptions() const;
    // Merges the options found under element, their keys prefixed with prefix.
    void _loadOptionsRecursively(const TiXmlElement* element, const std::string& prefix);
    // The first child "section" of element whose "name" is name, or null.
    TiXmlElement* _getSectionElementByName(TiXmlElement* element, const std::string& name) const;

private:
    std::string m_home_dir;
    std::string m_dll_file;
    std::string m_player_option_file;
    TOptionMap m_option_map;
    // Set by the library loader; the minigame object is owned by this record
    // and released when the library is unloaded.
    TCreateMiniGameFunction m_create_function;
    CMiniGameBase* m_minigame_base;
    void* m_library_handle;
};

// The record's fields and options, for debugging.
std::ostream& operator<<(std::ostream& out, const CInstalledMinigame& minigame);

} // namespace MiniGameLib

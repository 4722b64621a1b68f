#pragma once
// Windows paths on Linux. The system keeps its paths as Windows texts ("C:\Q-Tor",
// "C:\Q-Tor\VeltoPhoneBook.INI"); they are mapped to native paths where a file or
// folder is opened or created:
// - a drive letter goes to a drive folder: <drives>/<letter in lower case>, where
//   <drives> is $VELTO_DRIVES when set, else $XDG_DATA_HOME/velto2000/drives
//   (default ~/.local/share/velto2000/drives); "C:\Q-Tor" -> <drives>/c/Q-Tor;
//   a path that starts with one backslash is on drive C;
// - backslashes (and slashes) separate the components; on a drive "." and ".." are
//   resolved in the text, ".." at the drive's root staying there;
// - each component that exists is matched without regard to case, as Windows does
//   (an exact spelling is preferred; among several other spellings the first in
//   byte order); a component that does not exist keeps its given spelling;
// - a path already native (starting with '/') keeps its root and every component
//   that exists as spelled; backslashes in it (as in "/srv/q-tor\Before1.wav", built
//   by the system from a native working folder) separate components, and the
//   components that do not exist as spelled are matched without regard to case;
// - any other path is relative to the current folder (the result stays relative).
#include <string>

// The folder that holds the drive folders (see above); not created here.
std::string DrivesFolder();

// The native path of a Windows text or native path. Empty text gives empty text.
std::string NativePath(const std::string& path);

// The class library's file-system tests and directory creation, taking Windows texts
// or native paths.
bool FileExists(const std::string& path);       // an existing file, not a folder
bool DirectoryExists(const std::string& path);  // an existing folder
// Creates one folder (its parent must exist; the drive folder itself is created as
// needed). False when the folder exists already or cannot be created.
bool CreateDir(const std::string& path);
// Creates the folder and every missing folder above it. True when the folder exists
// afterwards. An empty path raises EInOutError "Cannot create directory".
bool ForceDirectories(const std::string& path);

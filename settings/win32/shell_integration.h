// The archive file type in HKEY_CLASSES_ROOT, the ".zrk" association, the
// shell's association-changed notification and the "ZRK.lnk" shortcut in the
// user's SendTo folder. Nothing here reports errors: a failed write shows up
// at the next start as an unchecked association box.
#pragma once

#include <string>

// (Re)writes the "Zirkonpack" class key with its open command; returns
// Associate: 1 when ".zrk" names that class.
int RegisterArchiveType();
// Associate on: ".zrk" names the class; off: the ".zrk" key is deleted.
void UpdateArchiveAssociation(bool associate);
void NotifyAssociationChanged();
// SendTo on: the shortcut is rebuilt (an old one that cannot be deleted
// stays); off: it is removed. Nothing else in the folder is touched.
void UpdateSendToShortcut(bool sendTo);

// The current user's SendTo folder, or empty when the shell has none.
std::string SendToFolder();
// The open command: "<executable>" "%1".
std::string OpenCommandLine(const std::string& executable);

#pragma once
// What a service tells the service manager while it runs: a datagram of
// "KEY=value" lines to the socket the manager names in NOTIFY_SOCKET (a path,
// or an abstract name written with a leading "@"). "READY=1" once the
// service serves, "STATUS=..." with a text for the administrator,
// "STOPPING=1" when it begins to stop. Without NOTIFY_SOCKET nothing is sent:
// a program started by hand runs the same way.
#include <string>

namespace services {

// Sends the lines (UTF-8) as one datagram; false when there is no socket or
// the send failed. Never blocks.
bool NotifierGestionnaire(const std::string& lignes);

// A status line's text: line breaks become blanks, so that a text cannot
// add lines of its own to the datagram.
std::string LigneStatut(const std::string& texte);

// The folder of the credentials the manager hands the service
// (CREDENTIALS_DIRECTORY); empty when there is none.
std::string DossierIdentifiantsService();

}  // namespace services

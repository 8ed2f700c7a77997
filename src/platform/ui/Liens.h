#pragma once
// Opening a link from a screen: only a URL whose scheme is http or https
// (mailto where the caller opens an e-mail address) is handed to the
// desktop's opener, as one argument, with no shell. The setting
// VR_LIENS_DESACTIVES=1 turns the opener off; tests put a recorder in its
// place.
#include <QUrl>

#include <functional>

#include "platform/rtl/Chaine.h"

// Answers true when the link was handed over.
bool OuvrirLien(const String& lien, bool courriel = false);
// The opener (null: the desktop's); the recorder of tests.
using TOuvreurLiens = std::function<bool(const QUrl& url)>;
void DefinirOuvreurLiens(TOuvreurLiens ouvreur);

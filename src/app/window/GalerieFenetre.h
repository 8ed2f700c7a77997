#pragma once
// The main window and its dialogs in the screens' gallery: the about box,
// the count of remembered bases, the memo entry, the grid of a new base, the
// plain selection window and the choosers, and the password dialogs over the
// users base given (the gallery program fills it with sample records); then
// the screens over the main window's object: its login window and the main
// window on its connection tab before the road starts, the main window
// logged in, and the connected users of its data server.
#include <functional>

#include "platform/rtl/Chaine.h"

class TBaseUtilisateurs;
class TBoucleMessages;
class TClientBaseUtilisateurs;
class TFormServeurPrincipalNouveau;

void EnregistrerEcransFenetre(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client);

// `connecter` logs the object in to its controller, its data server serving
// with clients in its table (once; false when it could not, the screens
// after it then fail). The screens are made in this order: the first two
// before the object is logged in.
void EnregistrerEcransServeur(TBoucleMessages& boucle, TFormServeurPrincipalNouveau& fiche,
                              std::function<bool()> connecter);

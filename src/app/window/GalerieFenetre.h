#pragma once
// The main window's own dialogs in the screens' gallery: the about box, the
// count of remembered bases, the memo entry, and the password dialogs over
// the users base given (the gallery program fills it with sample records).
class TBaseUtilisateurs;
class TClientBaseUtilisateurs;

void EnregistrerEcransFenetre(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client);

#pragma once
// The administration frames in the screens' gallery, over the users base and
// the security settings given (the gallery program fills them with sample
// records); each frame is opened by the supervisor, so that every column and
// box shows, and is shown as the main window shows it: in its display area,
// a rounded panel of that size carrying the application's main skin.
class TBaseUtilisateurs;

// The main window's display area: its client width less the panel's
// margins (814 - 16), its client height less the title and tab panels and
// the margin below (680 - 95 - 112 - 8).
inline constexpr int kLargeurAffichage = 798, kHauteurAffichage = 465;
class TClientBaseUtilisateurs;
class TClassParametreSecuriteClientServeur;

void EnregistrerEcransAdministration(TBaseUtilisateurs& base, TClientBaseUtilisateurs& client,
                                     TClassParametreSecuriteClientServeur& securite);

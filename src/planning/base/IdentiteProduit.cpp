#include "planning/base/IdentiteProduit.h"

#include "database/translation/Dictionnaire.h"

void InitialiserIdentiteProduit(TypeVersion& version) { version = TypeVersion::De(kNomProduit, 6, 0, 7, 2); }

String TexteVersionProduit(const TypeVersion& version, std::int32_t niveau, bool avecGenre, bool avecNom,
                           TypeGenreVersion genre) {
  String texte = avecNom ? version.Nom.Chaine() : String();
  if (avecGenre) {
    switch (genre == GV_Defaut ? GV_Serveur : genre) {
      case GV_Monoposte:
        texte = texte + " " + TraduireCle("SupConstMonoposte1") + " ";
        break;
      case GV_Controleur:
        texte = TraduireCle("SupVersionControleur") + " " + texte + " ";
        break;
      case GV_Serveur:
        texte = TraduireCle("SupVersionServeur") + " " + texte + " ";
        break;
      case GV_Client:
        texte = TraduireCle("SupVersionClient") + " " + texte + " ";
        break;
      case GV_Net:
        // Unlike the other kinds, this text is joined to the name with no space between.
        texte = texte + TraduireCle("SupVersionNet") + " ";
        break;
      case GV_ServiceWeb:
        texte = TraduireCle("SupVersionServiceWeb") + " " + texte + " ";
        break;
      default:
        break;
    }
  } else {
    // Added even without a name, so the text then starts with a space.
    texte += " ";
  }
  if (niveau >= 1) {
    switch (version.Partie1) {
      case 4:
        texte += "2006";
        break;
      case 5:
        texte += "2007";
        break;
      case 6:
        texte += "2008";
        break;
      default:
        texte += IntToStr(version.Partie1);
        // A bare major number is not shown alone: 3.5 at level 1 gives "3.5". The change must
        // precede the level tests below.
        if (niveau == 1) niveau = 2;
        break;
    }
  }
  if (niveau > 1) texte += (version.Partie1 < 4 ? "." : " - ") + IntToStr(version.Partie2);
  if (niveau > 2) texte += "." + IntToStr(version.Partie3);
  if (niveau > 3) texte += "." + IntToStr(version.Partie4);
  return texte;
}

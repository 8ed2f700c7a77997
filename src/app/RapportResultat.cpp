/*
 * Builds the report text of a result and shows it in a message box. The interface entry casts down
 * to the class and takes the same road, and a null result shows nothing and answers mrOk.
 */
#include "app/RapportResultat.h"

#include "kernel/parameters/Resultat.h"
#include "kernel/system/Dialogues.h"

String TexteResultat(TResultat* resultat) {
  if (!resultat) return String();
  String texte = resultat->GetLibelle();
  const std::int32_t nombre = resultat->NombreFils();
  if (nombre > 0) {
    texte += "\r\n\r\n";
    texte += "Détail :"_cp;
    texte += "\r\n";
    // Each child brings its own "\r\n" after the heading's, so children A and B read "Détail :",
    // an empty line, A, B.
    for (std::int32_t i = 0; i < nombre; ++i)
      if (TResultat* fils = resultat->Fils(i)) texte += "\r\n" + fils->GetLibelle();
  }
  return texte;
}

std::int32_t AfficherResultat(TResultat* resultat, const String& titre, bool ignorerAnnulation) {
  if (!resultat) return mrOk;
  if (ignorerAnnulation && resultat->EstAnnulation()) return mrOk;
  // The kit's kinds: 0 for an error, 3 for a plain report.
  const std::uint8_t genre = resultat->EstErreur() ? GenreMessageInformation : GenreMessageInformation2;
  return AfficherMessage(true, TexteResultat(resultat), titre, genre, BoutonOk);
}

std::int32_t AfficherResultatObjet(IResultat* resultat, const String& titre, bool ignorerAnnulation) {
  // The cast gives null for an object that is not a TResultat.
  return AfficherResultat(dynamic_cast<TResultat*>(resultat), titre, ignorerAnnulation);
}

#pragma once
// The per-version session key of the program and the list of the bases opened
// last ("Base 1" to "Base 20", most recent first) with the number of them to
// show. Nothing here raises: failures set the registry object's error flag
// and text, reads answer the empty text.
#include <cstdint>

#include "kernel/objects/Objet.h"
#include "kernel/values/Version.h"
#include "platform/registry/Magasin.h"

namespace ModuleRegistre {

class TRegistre : public TObject {
  VR_CLASSE(TRegistre, TObject)
  TRegistre() = default;

  bool Erreur() const { return erreur_; }
  const String& DerniereErreur() const { return derniereErreur_; }

  // Strings are read into 16383 bytes; a longer one reads as absent.
  String LireChaineCle(registre::TRuche ruche, const String& chemin, const String& nom);
  void EcrireChaineCle(registre::TRuche ruche, const String& chemin, const String& nom, const String& valeur);
  String LireChaineMachine(const String& chemin, const String& nom) {
    return LireChaineCle(registre::TRuche::Machine, chemin, nom);
  }
  void EcrireChaineMachine(const String& chemin, const String& nom, const String& valeur) {
    EcrireChaineCle(registre::TRuche::Machine, chemin, nom, valeur);
  }
  String LireChaineUtilisateur(const String& chemin, const String& nom) {
    return LireChaineCle(registre::TRuche::Utilisateur, chemin, nom);
  }

 private:
  bool erreur_ = false;
  String derniereErreur_;
};

}  // namespace ModuleRegistre

// Called once at start, before any other function here: makes the registry
// object, builds "Software\Sorvane\<name>\<major>.<minor>\" from the version
// the source gives, reads the number of bases to show (half the default when
// absent) and writes it back.
void InitialiserRegistreSession(TypeHookIdentiteProduit source, std::int32_t defaut);
// The registry object; null before InitialiserRegistreSession and after the module's end.
ModuleRegistre::TRegistre* RegistreSession();
const String& CheminCleSession();

// Under the session key: writes in the machine hive; reads the machine hive,
// then the user hive when that gave the empty text.
void EcrireValeurSession(const String& nom, const String& valeur);
String LireValeurSession(const String& nom);
String LireBaseMemorisee(std::int32_t n);
// Puts the path first among the remembered bases; the others move down, the
// twentieth drops out.
void MemoriserBase(const String& chemin);
// What an open-file dialog starts with for bases of this extension.
String NomInitialOuvertureBase(const String& extension, const String& sousDossier);

std::int32_t NombreBasesMemorisees();
void DefinirNombreBasesMemorisees(std::int32_t nombre);
void LireNombreBasesMemorisees(std::int32_t defaut);
void EcrireNombreBasesMemorisees();

void FinaliserRegistre();

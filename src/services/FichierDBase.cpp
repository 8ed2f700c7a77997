/*
 * Builds dBase files in memory and then publishes them on disk. A description first collects its
 * fields, each one extending the header's lengths and the record buffer. CreerFichierDBase lays
 * the header in Contenu, then EcrireEnregistrementsDBase calls the caller's routine and appends
 * the buffer until that routine answers True. The routine fills the buffer through
 * EcrireChaineDBase, EcrireNombreDBase and EcrireDateDBase, which find the field by name and write
 * at its offset. The record count is known once the last record is in, so the header is copied a
 * second time over the first before the bytes go to disk.
 */
#include "services/FichierDBase.h"

#include <iconv.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "kernel/values/DomaineHebdomadaire.h"
#include "kernel/system/Fichiers.h"
#include "platform/files/AccesFichiers.h"
#include "platform/rtl/Format.h"
#include "planning/base/VieBase.h"

namespace {

constexpr std::size_t kMaxLongueur = std::numeric_limits<std::uint16_t>::max();

// The 256 bytes of 1252 in 850, made once through iconv; a character 850
// lacks becomes the nearest it holds, else '?'.
struct TTablePageOem {
  std::array<char, 256> Octets{};
  TTablePageOem() {
    // Filled before iconv is tried: if the converter can't be opened, ASCII still passes unchanged
    // and the upper half reads '?'.
    for (int i = 0; i < 256; ++i) Octets[i] = i < 128 ? char(i) : '?';
    iconv_t cd = iconv_open("CP850//TRANSLIT", "CP1252");
    if (cd == iconv_t(-1)) return;
    for (int i = 128; i < 256; ++i) {
      char entree = char(i), sortie[8] = {};
      char* e = &entree;
      char* s = sortie;
      std::size_t restantEntree = 1, restantSortie = sizeof sortie;
      // Puts the converter back in its initial state, so that a failed character has no effect on
      // the next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // A transliteration of several bytes is refused and leaves '?': the table gives one byte for
      // one byte, which keeps a text's length, and so its place in the field, unchanged.
      if (iconv(cd, &e, &restantEntree, &s, &restantSortie) != std::size_t(-1) && s - sortie == 1)
        Octets[i] = sortie[0];
    }
    iconv_close(cd);
  }
};

const TTablePageOem& TablePageOem() {
  static const TTablePageOem table;
  return table;
}

// Low byte first, whatever the machine's own order: 34 gives 0x22 then 0x00.
void PoserMot16(std::uint8_t* o, std::uint16_t v) {
  o[0] = std::uint8_t(v);
  o[1] = std::uint8_t(v >> 8);
}

std::uint16_t LireMot16(const std::uint8_t* o) { return std::uint16_t(o[0] | (o[1] << 8)); }

void PoserMot32(std::uint8_t* o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) o[i] = std::uint8_t(v >> (8 * i));
}

[[noreturn]] void ErreurConversion(const TypeFichierDBase& d, const char* cle, std::string_view champ) {
  throw EDBError(TexteCle(cle) + "\r\n" +
                 Format(TexteCle("DBaseNomFichierNomDuChamp_SS"), {d.NomFichier, String(champ)}));
}

// The field of that name, or null (a name the file lacks is ignored).
const TChampDBase* Champ(const TypeFichierDBase& d, std::string_view nom) {
  auto it = d.IndexChamps.find(nom);
  return it == d.IndexChamps.end() ? nullptr : &d.Champs[it->second];
}

// The text padded with blanks, cut at the field and put in the OEM page.
void Poser(TypeFichierDBase& d, const TChampDBase& champ, std::string_view texte) {
  // Byte 0 of a record is the deletion mark, which Decalage doesn't count, hence the 1.
  std::uint8_t* o = d.Tampon.data() + 1 + champ.Decalage;
  const auto& table = TablePageOem().Octets;
  const std::size_t n = std::min<std::size_t>(texte.size(), champ.Longueur);
  for (std::size_t i = 0; i < n; ++i) o[i] = std::uint8_t(table[std::uint8_t(texte[i])]);
  std::memset(o + n, ' ', champ.Longueur - n);
}

// A point counts as the start of an extension just when it comes after the last slash:
// "x/PAYS.DBF" gives "x/PAYS.BAK", while "x.1/PAYS" gives "x.1/PAYS.BAK" and the folder's name is
// left whole.
String SuffixeBak(const String& nom) {
  const std::size_t point = nom.find_last_of('.');
  const std::size_t barre = nom.find_last_of('/');
  if (point == String::npos || (barre != String::npos && point < barre)) return nom + ".BAK";
  return nom.substr(0, point) + ".BAK";
}

bool ExisteFichier(const String& chemin) { return TFile::Existe(chemin); }

}  // namespace

std::uint32_t TypeFichierDBase::NombreEnregistrements() const {
  // The top byte is made unsigned before its shift, since as an int it could reach the sign bit.
  return std::uint32_t(Entete[4] | (Entete[5] << 8) | (Entete[6] << 16) | (std::uint32_t(Entete[7]) << 24));
}
std::uint16_t TypeFichierDBase::LongueurEntete() const { return LireMot16(Entete.data() + 8); }
std::uint16_t TypeFichierDBase::LongueurEnregistrement() const { return LireMot16(Entete.data() + 10); }

String VersPageOem(std::string_view texte) {
  const auto& table = TablePageOem().Octets;
  String resultat(texte.size(), ' ');
  for (std::size_t i = 0; i < texte.size(); ++i) resultat[i] = table[std::uint8_t(texte[i])];
  return resultat;
}

namespace {

// The number's whole text in fixed notation (not cut), into `tampon`; its length.
std::size_t TexteComplet(double nombre, std::int32_t decimales, char (&tampon)[400]) {
  // An integer without decimals, the common case, is written directly.
  if (decimales == 0 && std::fabs(nombre) < 1e15 && nombre == std::trunc(nombre)) {
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, static_cast<long long>(nombre));
    return std::size_t(r.ptr - tampon);
  }
  // Fifteen significant digits: past them the digits are zeros.
  double arrondi = nombre;
  // Zero and the infinities are kept away from log10, which has no usable exponent for them.
  if (std::isfinite(nombre) && nombre != 0) {
    const int exposant = int(std::floor(std::log10(std::fabs(nombre))));
    // With 1234567890123456 the exponent is 15 and the scale 10, so the value becomes
    // 123456789012346 tens, written 1234567890123460. Below 1e15 the value goes to snprintf as it
    // is.
    if (exposant >= 15) {
      const double echelle = std::pow(10.0, exposant - 14);
      arrondi = std::round(nombre / echelle) * echelle;
    }
  }
  const int n = std::snprintf(tampon, sizeof tampon, "%.*f", int(std::clamp(decimales, 0, 18)), arrondi);
  // snprintf answers the length it wanted, or a negative number on error; the clamp keeps the
  // length within what the buffer holds. The largest double takes 309 digits, so with sign, point
  // and 18 decimals it still fits in 400.
  return std::size_t(std::clamp(n, 0, int(sizeof tampon) - 1));
}

}  // namespace

// The number 12.5 with length 6 and 2 decimals gives " 12.50". Unlike EcrireNombreDBase, a cut is
// not reported here, and a negative length counts as 0.
String TexteNombreDBase(double nombre, std::int32_t longueur, std::int32_t decimales) {
  char tampon[400];
  const std::size_t n = TexteComplet(nombre, decimales, tampon);
  const std::size_t l = std::size_t(std::max(longueur, 0));
  if (n > l) return String(tampon, l);
  return String(l - n, ' ') + String(tampon, n);
}

void InitialiserFichierDBase(const String& nomFichier, TypeFichierDBase& d) {
  d = TypeFichierDBase{};
  d.NomFichier = nomFichier;
  d.Entete = {};
  d.Entete[0] = 0x03;
  d.Entete[1] = 0x5F;
  d.Entete[2] = 0x04;
  d.Entete[3] = 0x1C;
  // A description without fields already counts the two terminator bytes (32 + 2) and the deletion
  // byte (1), so that AjouterChampDBase has just to add to both lengths.
  PoserMot16(d.Entete.data() + 8, 34);
  PoserMot16(d.Entete.data() + 10, 1);
  d.Tampon.assign(1, ' ');
}

// Checks everything before it changes anything, so a refused field leaves the description as it
// was. From an empty description, a field of 10 gets offset 0 and brings the header to 66 and the
// record to 11; a next field of 4 gets offset 10 and brings them to 98 and 15.
std::int32_t AjouterChampDBase(std::string_view nom, TGenreChampDBase genre, std::int32_t longueur,
                               std::int32_t decimales, TypeFichierDBase& d) {
  // Indexed by TGenreChampDBase, so the letters must stay in the order of that enumeration.
  static constexpr char kLettres[] = {'D', 'L', 'M', 'C', 'N'};
  const std::size_t entete = std::size_t(d.LongueurEntete()) + 32;
  const std::size_t enregistrement = std::size_t(d.LongueurEnregistrement()) + std::size_t(longueur);
  if (longueur < 1 || longueur > 255 || decimales < 0 || decimales > 255 || genre > GCD_Numerique ||
      entete > kMaxLongueur || enregistrement > kMaxLongueur)
    throw EDBError(Format("%s : le champ %s (%d) dépasse les limites du format dBase"_cp,
                          {d.NomFichier, String(nom), longueur}));
  TChampDBase champ;
  // Read while the header still holds the old record length; once the new length is stored below,
  // this would give the field's end instead of its start.
  champ.Decalage = std::uint16_t(d.LongueurEnregistrement() - 1);
  // The cut name is also the key of the index, so the writing functions must be given the name as
  // cut here, or they ignore the value.
  champ.Nom = String(nom.substr(0, 10));
  champ.Lettre = kLettres[genre];
  champ.Longueur = std::uint8_t(longueur);
  champ.Decimales = std::uint8_t(decimales);
  // The index is the position the field is about to take, so this comes before the push_back. For
  // a name given twice, emplace keeps the first field, which then receives the values.
  d.IndexChamps.emplace(champ.Nom, d.Champs.size());
  d.Champs.push_back(std::move(champ));
  PoserMot16(d.Entete.data() + 8, std::uint16_t(entete));
  PoserMot16(d.Entete.data() + 10, std::uint16_t(enregistrement));
  d.Tampon.resize(enregistrement, ' ');
  return longueur;
}

void CreerFichierDBase(TypeFichierDBase& d) {
  d.Contenu.clear();
  d.Contenu.reserve(std::size_t(d.LongueurEntete()) + 1);
  d.Contenu.insert(d.Contenu.end(), d.Entete.begin(), d.Entete.end());
  for (const TChampDBase& champ : d.Champs) {
    std::uint8_t descripteur[32] = {};
    // At most 10 of the 11 name bytes are filled, so a zero ends the name in the descriptor.
    std::memcpy(descripteur, champ.Nom.data(), std::min<std::size_t>(champ.Nom.size(), 10));
    descripteur[11] = std::uint8_t(champ.Lettre);
    descripteur[16] = champ.Longueur;
    descripteur[17] = champ.Decimales;
    d.Contenu.insert(d.Contenu.end(), descripteur, descripteur + 32);
  }
  d.Contenu.insert(d.Contenu.end(), d.Terminateur.begin(), d.Terminateur.end());
  d.Ouvert = true;
}

// The routines must not add fields: the descriptors are already in Contenu, and the lengths in
// Entete would no longer match them.
void EcrireEnregistrementsDBase(TypeFichierDBase& d, const TRoutineDBase& debut,
                                const TRoutineEnregistrementDBase& enregistrement, const TRoutineDBase& fin) {
  // Ouvert is set by CreerFichierDBase and dropped at the end of a run, so each run needs its
  // header laid again.
  if (!d.Ouvert) throw EDBError(Format(TexteCle("DBaseErreurCreation_S"), {d.NomFichier}));
  d.Contenu.resize(d.LongueurEntete());
  if (debut) debut(d);
  std::uint32_t nombre = 0;
  for (;;) {
    ++d.Produits;
    // Blanks each time, so that a field the routine leaves out doesn't carry over the previous
    // record's value, and so that byte 0 marks the record as not deleted.
    std::fill(d.Tampon.begin(), d.Tampon.end(), std::uint8_t(' '));
    if (!enregistrement || enregistrement(d)) break;
    ++nombre;
    d.Contenu.insert(d.Contenu.end(), d.Tampon.begin(), d.Tampon.end());
  }
  PoserMot32(d.Entete.data() + 4, nombre);
  // The end-of-file mark of the format; it follows the last record and is not part of the count.
  d.Contenu.push_back(0x1A);
  std::memcpy(d.Contenu.data(), d.Entete.data(), d.Entete.size());

  // Whole or not at all: the bytes prepared under a temporary name, the old
  // file moved to ".BAK" (over the older one), then the new one published;
  // when the publication fails the old file is put back.
  const String bak = SuffixeBak(d.NomFichier);
  fichiers::TEnregistrementAtomique fichier(d.NomFichier);
  fichier.Ecrire(d.Contenu.data(), d.Contenu.size());
  // The new bytes are prepared before the old file is touched, so a failure at this stage leaves
  // the target where it is.
  bool reussi = fichier.Preparer();
  bool sauvegarde = false;
  if (reussi && ExisteFichier(d.NomFichier)) {
    sauvegarde = fichiers::AccesFichiers().Renommer(d.NomFichier, bak, true);
    reussi = sauvegarde;
  }
  if (reussi) {
    reussi = fichier.Publier(true);
    if (!reussi && sauvegarde) fichiers::AccesFichiers().Renommer(bak, d.NomFichier, false);
  }
  if (reussi) fichiers::AccesFichiers().SynchroniserDossier(fichiers::DossierDe(d.NomFichier));
  // Memory is given back on success and on failure alike, before the exception below.
  d.Contenu.clear();
  d.Contenu.shrink_to_fit();
  d.Ouvert = false;
  if (!reussi) throw EDBError(Format(TexteCle("DBaseErreurCreation_S"), {d.NomFichier}));
  // Reached for a published file alone; an exception thrown from `fin` therefore doesn't undo the
  // file.
  if (fin) fin(d);
}

void EcrireFichierDBase(TypeFichierDBase& d, const TRoutineDBase& debut,
                        const TRoutineEnregistrementDBase& enregistrement, const TRoutineDBase& fin) {
  CreerFichierDBase(d);
  try {
    EcrireEnregistrementsDBase(d, debut, enregistrement, fin);
  } catch (...) {
    // A routine that throws, for instance on a value of the wrong kind, stops the run before the
    // disk is touched; closing the description here discards the partial bytes. The fields stay,
    // so the file can be created again.
    d.Contenu.clear();
    d.Ouvert = false;
    throw;
  }
}

void LibererFichierDBase(TypeFichierDBase& d) {
  // The warnings go with the rest, so they must be collected before this call.
  d = TypeFichierDBase{};
}

void EcrireChaineDBase(TypeFichierDBase& d, std::string_view nom, std::string_view texte) {
  const TChampDBase* champ = Champ(d, nom);
  if (!champ) return;
  if (champ->Lettre != 'C') ErreurConversion(d, "DBaseErreurConversionEnChaine", nom);
  Poser(d, *champ, texte);
}

void EcrireNombreDBase(TypeFichierDBase& d, std::string_view nom, double nombre) {
  const TChampDBase* champ = Champ(d, nom);
  if (!champ) return;
  if (champ->Lettre != 'N') ErreurConversion(d, "DBaseErreurConversionEnNombre", nom);
  char texte[400];
  const std::size_t n = TexteComplet(nombre, champ->Decimales, texte);
  std::uint8_t* o = d.Tampon.data() + 1 + champ->Decalage;
  if (n > champ->Longueur) {
    // The message carries the uncut value, since the field keeps its first characters: 12345 in a
    // field of 3 is stored as 123.
    d.Avertissements.push_back(Format("%s : la valeur %s est coupée à %d caractères dans le champ %s"_cp,
                                      {d.NomFichier, String(texte, n), int(champ->Longueur), String(nom)}));
    std::memcpy(o, texte, champ->Longueur);
    return;
  }
  // Digits, signs and points are the same in every code page.
  std::memset(o, ' ', champ->Longueur - n);
  std::memcpy(o + (champ->Longueur - n), texte, n);
}

void EcrireDateDBase(TypeFichierDBase& d, std::string_view nom, TDateTime date) {
  const TChampDBase* champ = Champ(d, nom);
  if (!champ) return;
  if (champ->Lettre != 'D') ErreurConversion(d, "DBaseErreurConversionEnDate", nom);
  // Zero or less counts as no date and leaves the field blank.
  if (date <= 0) {
    Poser(d, *champ, "");
    return;
  }
  int annee = 0, mois = 0, jour = 0;
  DecoderDate(date, annee, mois, jour);
  char texte[16];
  std::snprintf(texte, sizeof texte, "%04d%02d%02d", annee, mois, jour);
  Poser(d, *champ, texte);
}

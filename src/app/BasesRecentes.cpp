/*
 * Keeps the reopening menu in step with the remembered bases. CreerMenuBases lays out hidden
 * entries in the shared list, and ActualiserMenuBases must follow it, since it fills the existing
 * base entries and adds none. A refresh that drops a base also rewrites the session values, taking
 * the paths back from the captions it has just made.
 */
#include "app/BasesRecentes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <string>

#include "database/translation/Dictionnaire.h"
#include "kernel/system/Fichiers.h"
#include "kernel/system/Registre.h"

namespace {

std::vector<TEntreeMenuBase> g_entrees;
TTestSupportAmovible g_testAmovible;

// The block device's "removable" flag in sysfs: the partition's own device
// has none, its parent disk carries it.
bool PeripheriqueAmovible(dev_t peripherique) {
  const std::string racine =
      "/sys/dev/block/" + std::to_string(major(peripherique)) + ":" + std::to_string(minor(peripherique));
  // The first path that can be read decides. When neither can, the device counts as fixed.
  for (const std::string& chemin : {racine + "/removable", racine + "/../removable"}) {
    std::ifstream f(chemin);
    char c = 0;
    if (f >> c) return c == '1';
  }
  return false;
}

String Legende(std::int32_t rang, const String& chemin, bool rangsADeuxChiffres) {
  return String(rangsADeuxChiffres && rang <= 9 ? " " : "") + IntToStr(rang) + ":  " + chemin;
}

}  // namespace

std::vector<TEntreeMenuBase>& EntreesMenuBases() { return g_entrees; }
void ViderEntreesMenuBases() { g_entrees.clear(); }

void DefinirTestSupportAmovible(TTestSupportAmovible test) { g_testAmovible = std::move(test); }

bool SurSupportAmovible(const String& chemin) {
  if (g_testAmovible) return g_testAmovible(chemin);
  struct stat etat {};
  // A path that cannot be examined is not called removable; BaseAccessible then refuses it through
  // its existence test.
  if (::stat(Cp1252VersUtf8(chemin).c_str(), &etat) != 0) return false;
  return PeripheriqueAmovible(etat.st_dev);
}

bool BaseAccessible(const String& chemin) { return !SurSupportAmovible(chemin) && TFile::Existe(chemin); }

void CreerMenuBases() {
  g_entrees.clear();
  const std::int32_t nombre = NombreBasesMemorisees();
  for (std::int32_t n = 1; n <= nombre; ++n) g_entrees.push_back({TEntreeMenuBase::Genre::Base, n, String(), false});
  if (nombre > 0) g_entrees.push_back({TEntreeMenuBase::Genre::Separateur, 0, "-", true});
  g_entrees.push_back(
      {TEntreeMenuBase::Genre::Parametrage, 0, TraduireCle("ReouvertureBasesParametrage") + "...", true});
}

void ActualiserMenuBases() {
  const std::int32_t nombre = NombreBasesMemorisees();
  std::vector<TEntreeMenuBase*> bases;
  for (TEntreeMenuBase& e : g_entrees) {
    if (e.Sorte != TEntreeMenuBase::Genre::Base) continue;
    e.Visible = false;
    e.Legende.clear();
    bases.push_back(&e);
  }
  std::int32_t rang = 1;  // the next free entry
  bool change = false;
  for (std::int32_t n = 1; n <= nombre; ++n) {
    const String chemin = LireBaseMemorisee(n);
    // A single blank is what the rewriting below leaves in an unused slot. Skipping it does not
    // set change, so blanks alone cause no new write.
    if (chemin.empty() || chemin == " ") continue;
    if (!BaseAccessible(chemin) || std::size_t(rang) > bases.size()) {
      change = true;
      continue;
    }
    TEntreeMenuBase& entree = *bases[std::size_t(rang - 1)];
    entree.Legende = Legende(rang, chemin, nombre >= 10);
    entree.Visible = true;
    ++rang;
  }
  // With three remembered bases and the second unreachable, the third was shown at rank 2 and rang
  // ends at 4 - 1 = 3: slots 1 and 2 are rewritten and slot 3 becomes blank.
  if (!change) return;
  // Written again compactly: the bases shown first, in their order, then
  // empty slots.
  for (std::int32_t n = 1; n <= nombre; ++n) {
    TEntreeMenuBase* entree = std::size_t(n) <= bases.size() ? bases[std::size_t(n - 1)] : nullptr;
    // The first match is the one after the rank, even if the path holds the same characters: in
    // "2:  /a" it is at 1, and the path starts at 1 + 3 = 4.
    const auto separateur = entree ? entree->Legende.find(":  ") : String::npos;
    if (entree && separateur != String::npos && n < rang) {
      EcrireValeurSession("Base " + IntToStr(n), entree->Legende.substr(separateur + 3));
    } else {
      EcrireValeurSession("Base " + IntToStr(n), " ");
      if (entree) {
        entree->Visible = false;
        entree->Legende.clear();
      }
    }
  }
}

#include "network/transport/TraceProtocole.h"

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/values/Comparaisons.h"
#include "network/transport/CommunicationIp.h"
#include "platform/loop/Horloge.h"
#include "platform/rtl/Format.h"

namespace {
TypeTableXi g_table = nullptr;
std::unique_ptr<TFicheProtocole> g_fiche;
// The messages recorded since the table was last read, oldest first. Filing
// a message in the table costs a search in its order and, once it is full, a
// deletion: every received message would pay them while nobody looks. They
// are filed when the table is read, in the order they came, by the same rule;
// more than the table keeps would leave it anyway. They wait in a ring of
// the table's size, made once: recording a message allocates nothing.
std::vector<TypeTraceProtocole> g_aRanger;
std::size_t g_premier = 0;  // the oldest waiting
std::size_t g_nombre = 0;

void Ranger() {
  if (!g_table) return;
  for (std::size_t k = 0; k < g_nombre; ++k) {
    const TypeTraceProtocole& t = g_aRanger[(g_premier + k) % g_aRanger.size()];
    while (XiNombreArticles(g_table) > kMaximumTraceProtocole - 1) {
      if (!XiAccederAuPremier(g_table, 1) || !XiSupprimer(g_table)) break;
    }
    std::memcpy(g_table, &t, sizeof t);
    XiInserer(g_table);
  }
  g_premier = g_nombre = 0;
}
}  // namespace

TypeTableXi TableTraceProtocole() {
  Ranger();
  return g_table;
}

void CreerTableTraceProtocole() {
  if (g_table) return;
  XiCreerTable(g_table, -1, sizeof(TypeTraceProtocole), 1);
  XiDefinirIndex(g_table, 1, 1, false);
  XiDefinirSegment(g_table, 1, 1, g_table + offsetof(TypeTraceProtocole, Heure), 8, &ComparerTableauxReels);
}

void LibererTableTraceProtocole() {
  g_aRanger.clear();
  g_premier = g_nombre = 0;
  g_fiche.reset();
  if (g_table) XiDetruireTable(g_table);
  g_table = nullptr;
}

void TracerMessageProtocole(const TypeInfosMessage& infos, const sockaddr_in& adresse, std::int32_t origine,
                            std::uint8_t sens) {
  if (!g_table) return;
  if (g_aRanger.empty()) g_aRanger.resize(kMaximumTraceProtocole);
  std::size_t place;
  if (g_nombre < g_aRanger.size()) {
    place = (g_premier + g_nombre++) % g_aRanger.size();
  } else {
    // Full: the oldest goes.
    place = g_premier;
    g_premier = (g_premier + 1) % g_aRanger.size();
  }
  TypeTraceProtocole& t = g_aRanger[place];
  t.Heure = Now();
  t.Code = infos.Code;
  t.Nom = infos.Nom;
  t.Adresse = adresse;
  t.Origine = origine;
  t.Sens = sens;
  if (g_fiche) g_fiche->Actualiser();
}

void TFicheProtocole::Actualiser() {
  if (!Visible) return;
  TypeTableXi table = TableTraceProtocole();
  NombreLignes = table ? std::int32_t(XiNombreArticles(table)) : 0;
}

void TFicheProtocole::Afficher() {
  Visible = true;
  Actualiser();
}

std::int32_t TFicheProtocole::Largeur() {
  std::int32_t l = 0;
  for (auto c : LargeursColonnes) l += c;
  return l + 10;
}

String TFicheProtocole::Entete(std::int32_t colonne) {
  static const char* const kEntetes[NombreColonnes] = {"Heure", "Ordre", "Sens", "Proto.", "IP", "Processus"};
  return colonne >= 0 && colonne < NombreColonnes ? kEntetes[colonne] : "";
}

bool TFicheProtocole::Cellule(std::int32_t ligne, std::int32_t colonne, String& texte) {
  texte.clear();
  TypeTableXi table = TableTraceProtocole();
  if (!table || !XiAccederPosition(table, 1, ligne + 1)) return false;
  TypeTraceProtocole t;
  if (!XiLireArticle(table, XiNumeroCourant(table), &t)) return false;
  switch (colonne) {
    case 0: {
      const TDateHeureDecodee d = DecoderDateHeure(t.Heure);
      texte = Format("%.2d:%.2d:%.2d", {d.Heure, d.Minute, d.Seconde});
      break;
    }
    case 1: texte = Format("%s (%d)", {t.Nom.Chaine(), t.Code}); break;
    case 2: texte = t.Sens == 1 ? "-->" : "<--"; break;
    case 3: texte = "???"; break;
    case 4: texte = TexteAdresse(t.Adresse); break;
    case 5: texte = IntToStr(t.Origine); break;
    default: break;
  }
  return true;
}

TFicheProtocole* FicheProtocole() { return g_fiche.get(); }

void AfficherTraceProtocole() {
  if (!g_fiche) g_fiche = std::make_unique<TFicheProtocole>();
  g_fiche->Afficher();
}

void FermerTraceProtocole() {
  if (g_fiche && g_fiche->Visible) g_fiche->Fermer();
}

#pragma once
// The protocol trace: the last 2000 messages received, oldest dropped first,
// kept in a fixed-record table keyed on time, and the model of the window
// that lists them live (its drawing comes with the control kit).
#include <netinet/in.h>

#include <cstdint>

#include "database/TableXi.h"
#include "kernel/values/ShortString.h"
#include "platform/rtl/Chaine.h"
#include "platform/rtl/DateHeure.h"

struct TypeInfosMessage;

inline constexpr std::uint32_t kMaximumTraceProtocole = 2000;

struct TypeTraceProtocole {
  TDateTime Heure = 0;
  std::int32_t Code = 0;
  TShortString<50> Nom{};
  sockaddr_in Adresse{};
  std::int32_t Origine = 0;
  std::uint8_t Sens = 0;  // 1 sent, 0 received
};

// Null outside the network module's life.
TypeTableXi TableTraceProtocole();
void CreerTableTraceProtocole();
void LibererTableTraceProtocole();

// Records a message of a registered code, given the record its communication's
// message table holds for it (the dispatch has just looked it up).
void TracerMessageProtocole(const TypeInfosMessage& infos, const sockaddr_in& adresse, std::int32_t origine,
                            std::uint8_t sens);

// What the window shows: six columns, one row per record in time order.
class TFicheProtocole {
 public:
  static constexpr const char* Titre = "Trace protocole de communication";
  static constexpr std::int32_t NombreColonnes = 6;
  static constexpr std::int32_t LargeursColonnes[NombreColonnes] = {50, 220, 50, 70, 100, 100};
  static constexpr std::int32_t HauteurLigne = 18;

  bool Visible = false;
  std::int32_t NombreLignes = 0;

  // The row count follows the table while the window is visible.
  void Actualiser();
  void Afficher();
  void Fermer() { Visible = false; }
  // The form is as wide as its list plus 10.
  static std::int32_t Largeur();
  static String Entete(std::int32_t colonne);
  // The cell of row r (time order); False when the row has no record.
  static bool Cellule(std::int32_t ligne, std::int32_t colonne, String& texte);
};

// The one window, made on first use.
TFicheProtocole* FicheProtocole();
void AfficherTraceProtocole();
void FermerTraceProtocole();

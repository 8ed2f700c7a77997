#pragma once
// Modification commands of a base's data: a command names one piece of data
// of the open base (network base 0) by its name, and running it hands it to
// that data. They travel as network orders and are stored as the command
// blocks of a network database file, which replays them when it is read.
//
// Request part on the wire, after the part of every order:
//   the data's name (a string);
//   for a record command, then: the record size (32-bit), the record bytes
//   as one block of the formatter.
#include <cstdint>
#include <vector>

#include "network/objects/OrdreReseau.h"

class TCustomNetDonnee;

class TCommandeModification : public TNotificationReseau {
  VR_CLASSE_DECLARER(TCommandeModification, TNotificationReseau)
  // The data is not owned; its name is what travels.
  explicit TCommandeModification(TCustomNetDonnee* donnee, TInterlocuteur* interlocuteur = nullptr);
  explicit TCommandeModification(TVierge v) : TNotificationReseau(v) {}

  void EcrireRequete(IFormatter& formatter) override;
  // The data of the name read is looked up in network base 0; none found
  // leaves the command without data.
  void LireRequete(IFormatter& formatter) override;
  // The data's own handling of the command, or the error that it has none.
  TResultat* Traiter() override;

  TCustomNetDonnee* Donnee() const { return donnee_; }
  const String& NomDonnee() const { return nomDonnee_; }

 private:
  String nomDonnee_;
  TCustomNetDonnee* donnee_ = nullptr;
};

// The command that carries the bytes of one record of its data.
class TCommandeModificationArticle : public TCommandeModification {
  VR_CLASSE_DECLARER(TCommandeModificationArticle, TCommandeModification)
  TCommandeModificationArticle(TCustomNetDonnee* donnee, std::vector<std::uint8_t> article,
                               TInterlocuteur* interlocuteur = nullptr);
  explicit TCommandeModificationArticle(TVierge v) : TCommandeModification(v) {}

  void EcrireRequete(IFormatter& formatter) override;
  // A size below 0 or beyond the bytes left raises EReadError before
  // anything is allocated.
  void LireRequete(IFormatter& formatter) override;

  std::int32_t TailleArticle() const { return std::int32_t(Article.size()); }
  std::vector<std::uint8_t> Article;
};

void InitialiserCommandeModification();

/*
 * Displays two read-only lists, the client addresses and the saturation times, from copies held in
 * adresses_ and saturations_. Reconstruire sorts through the model, takes both copies, then sets
 * the row counts and lays the frame out; the cell painters read only those copies. The refresh
 * button renews the model's data before calling Reconstruire, whereas a change of sort calls
 * Reconstruire alone. Actualiser touches just the caption and the reminder text.
 */
#include "app/window/ecrans/CadrePanneauSecurite.h"

#include <QPainter>

#include "database/translation/Dictionnaire.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/TexteKit.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/PanneauSkin.h"

namespace {

using M = TModelePanneauControleSecurite;

// Describes a column by its name alone, since the model's cell text and its sort are both
// requested by column name. The titre may be null.
struct TDefinitionColonne {
  const char* nom;
  std::int32_t largeur;
  const char* entete;
  const char* titre;
};

// These names are keys as well as labels: the painter compares them, M::TexteCellule receives them
// and TrierPar is given them as the sort column. A renamed column has to change in all those
// places.
constexpr TDefinitionColonne kColonnes[] = {
    {"ColPosteconnecteHeure", 80, "EcrPanneauControleSecuriteClientServeurHeure", nullptr},
    {"ColPosteconnecteIP", 130, "EcrPanneauControleSecuriteClientServeurIP",
     "EcrPanneauControleSecuriteClientServeurAdresseIP"},
    {"ColPosteconnecteEtat", 40, "EcrPanneauControleSecuriteClientServeurEtat",
     "EcrPanneauControleSecuriteClientServeurMachinesuspendue"},
    {"ColPosteconnecteNbSusp", 80, "EcrPanneauControleSecuriteClientServeurNombreSuspension",
     "EcrPanneauControleSecuriteClientServeurNombreDeSuspension"},
};

constexpr int kHauteurLigne = 15;

}  // namespace

TFichePanneauControleSecuriteClientServeur::TFichePanneauControleSecuriteClientServeur(
    QWidget* parent, const TClassParametreSecuriteClientServeur& parametres, TSVbsSkinData* skin)
    : TCadreAdministration(parent, skin, "EcrPanneauControleSecuriteClientServeurDernieresConnexion30", 1, false),
      modele_(std::make_unique<M>(parametres)) {
  setObjectName("FichePanneauControleSecuriteClientServeur");
  TZytStringList& l = Liste();
  l.setObjectName("ZytSortedStringListIPPosteConnecte");
  l.SetDefaultRowHeight(kHauteurLigne);
  // With an empty option set, the creation, deletion and modification options are all left out.
  l.SetZytOptions(TZytOptions{});
  for (const auto& d : kColonnes) {
    // The painter captures its own copy of the name, as it runs long after this loop has ended.
    const String nom = d.nom;
    AjouterColonne(nom, d.largeur, d.entete, d.titre,
                   [this, nom](QPainter& p, std::int32_t ligne, const QRect& r, bool) {
                     // The row indexes the copied addresses, so a row beyond their end is left
                     // unpainted.
                     if (ligne >= std::int32_t(adresses_.size())) return;
                     const String texte = M::TexteCellule(adresses_[std::size_t(ligne)], nom);
                     const QRect marge = r.adjusted(2, 0, -2, 0);
                     // Fixed black on white, whatever the skin; the state and suspension columns
                     // then change it.
                     p.fillRect(r, Qt::white);
                     p.setPen(Qt::black);
                     if (nom == "ColPosteconnecteEtat") {
                       // An empty state keeps the white background. Any text turns the whole cell
                       // red, including the margin.
                       if (texte.empty()) return;
                       p.fillRect(r, Qt::red);
                       EcrireTexte(p, marge, VersQString(texte), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                     } else if (nom == "ColPosteconnecteNbSusp") {
                       p.setPen(Qt::red);
                       EcrireTexte(p, marge, VersQString(texte), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                     } else {
                       EcrireTexte(p, marge, VersQString(texte), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
                     }
                   },
                   nullptr);
  }
  ListeSkin->SetNombreTris(1);
  ListeSkin->SurTrierColonnes = [this](TSVSkinListe&, TTris) { Reconstruire(); };

  LabelIPPosteConnecte = new QLabel(VersQString(TraduireCle("EcrPanneauControleSecuriteClientServeurAdresseIPConnecte")),
                                    PanelPrincipal);
  LabelIPPosteConnecte->setObjectName("LabelIPPosteConnecte");
  ZytSpeedButtonRafraichir = new TSVbsSkinButton(PanelPrincipal);
  ZytSpeedButtonRafraichir->setObjectName("ZytSpeedButtonRafraichir");
  ZytSpeedButtonRafraichir->SetCaption(VersQString(TraduireCle("EcrPanneauControleSecuriteClientServeurRafraichir")));
  ZytSpeedButtonRafraichir->resize(100, 22);
  // The only place here that asks the model for fresh data. Reconstruire must follow, because the
  // lists draw from copies.
  ZytSpeedButtonRafraichir->OnClick = [this](TSVbsSkinButton&) {
    modele_->Rafraichir();
    Reconstruire();
  };
  Labeltitredernieresaturation = new TSVSkinPanelTitre(PanelPrincipal);
  Labeltitredernieresaturation->setObjectName("Labeltitredernieresaturation");
  Labeltitredernieresaturation->SetCaption(
      VersQString(TraduireCle("EcrPanneauControleSecuriteClientServeurDerniereSaturation")));
  ZytStringListSaturation = new TSVSkinListe(PanelPrincipal);
  TZytStringList& s = PreparerListeLecture(*ZytStringListSaturation, "ZytStringListSaturation");
  s.SetDefaultRowHeight(kHauteurLigne);
  for (const char* nom : {"ColSaturationDate", "ColSaturationHeure"}) {
    const QString entete = VersQString(TraduireCle(std::string(nom) == "ColSaturationDate"
                                                       ? "EcrPanneauControleSecuriteClientServeurDate"
                                                       : "EcrPanneauControleSecuriteClientServeurHeure"));
    const String colonne = nom;
    s.AjouterColonne(
        nom, 100,
        PeintreEnteteGras(entete),
        nullptr,
        [this, colonne](TZytCustomList& liste, std::int32_t, std::int32_t lig, QRect& r, TListZytDrawState) {
          QPainter* p = liste.Canvas();
          // Grid row 1 is entry 0. A header row of 0 would give -1, which becomes a huge unsigned
          // value and fails the bounds test.
          const std::size_t ligne = std::size_t(lig - 1);
          if (!p || ligne >= saturations_.size()) return;
          QFont gras = p->font();
          gras.setBold(true);
          p->setFont(gras);
          EcrireCellule(*p, r, VersQString(M::TexteSaturation(saturations_[ligne], colonne)), true);
        },
        nullptr, String());
    // The column just added is the last one, and its position equals the number of columns because
    // positions count from 1.
    s.Colonne(s.NombreColonnes())->Editable = false;
  }
  // A cell can be entered only if its row exists, so a list with no entries under its header
  // refuses row 1.
  s.SurAccederAuPremier = [](TZytCustomList& liste, TListCoord c) { return c.Y < liste.RowCount(); };
  s.SurAvancer = s.SurAccederAuPremier;
  LabelRappelNiveauSecurite = new QLabel(PanelPrincipal);
  LabelRappelNiveauSecurite->setObjectName("LabelRappelNiveauSecurite");
  LabelRappelNiveauSecurite->setWordWrap(true);
  // The base class received the skin for its own widgets; those created here need it separately.
  // Without a skin they are left as constructed.
  if (skin) {
    ZytSpeedButtonRafraichir->SVSkinInformations().SetSVSkinData(skin);
    Labeltitredernieresaturation->SetSkin(skin);
    ZytStringListSaturation->SVSkinInformations().SetSVSkinData(skin);
  }
  resize(460, 440);
  // Every widget exists by now, which Reconstruire relies on: it fills both lists and then places
  // them.
  Reconstruire();
  Actualiser();
}

TFichePanneauControleSecuriteClientServeur::~TFichePanneauControleSecuriteClientServeur() = default;

void TFichePanneauControleSecuriteClientServeur::Actualiser() {
  PanelTitreListe->SetCaption(VersQString(" " + modele_->TexteDernieresConnexions()));
  LabelRappelNiveauSecurite->setText(VersQString(modele_->TexteRappelNiveau()));
}

// Brings the sort cursor, the copies and the two grids back into step. It does not renew the
// model's data.
void TFichePanneauControleSecuriteClientServeur::Reconstruire() {
  // A change of sort leads back here through SurTrierColonnes, and SetColonneTri is called below.
  // The flag keeps such a nested call from starting the work over.
  if (reconstruction_) return;
  reconstruction_ = true;
  const String demande = ListeSkin->ColonneTri(1);
  // The model answers with the column it really sorted by. When that differs from the request, the
  // cursor is moved so that the header shows the true order.
  const String colonne = modele_->TrierPar(demande);
  if (colonne != demande) ListeSkin->SetColonneTri(1, colonne);
  // Copied after the sort, so the rows follow it, and before the row counts that are taken from
  // these sizes.
  adresses_ = modele_->Adresses();
  saturations_ = modele_->Saturations();
  Liste().ActualiserLignes(std::int32_t(adresses_.size()), 1, 0);
  Liste().Redessiner();
  ZytStringListSaturation->Liste().ActualiserLignes(std::int32_t(saturations_.size()), 1, 0);
  ZytStringListSaturation->Liste().Redessiner();
  reconstruction_ = false;
  // Comes last because the layout asks each list for the width it needs.
  DisposerCadre();
}

void TFichePanneauControleSecuriteClientServeur::DisposerCadre() {
  // This label is the last widget the constructor creates, so once it is set the other pointers
  // used below are set too.
  if (!LabelRappelNiveauSecurite) return;
  PanelPrincipal->setGeometry(rect());
  const int bord = 2;
  const int largeur = width() - 2 * bord;
  PanelTitreListe->setGeometry(bord, bord, largeur, PanelTitreListe->height());
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap of 5. A
  // title at 2 with height 20 has its bottom at 21, and y becomes 27.
  int y = PanelTitreListe->geometry().bottom() + 1 + 5;
  LabelIPPosteConnecte->setGeometry(bord, y, largeur - ZytSpeedButtonRafraichir->width() - 5, 20);
  ZytSpeedButtonRafraichir->move(bord + largeur - ZytSpeedButtonRafraichir->width(), y);
  y += 25;
  const int hauteurRappel = 40;
  // The height left for both lists once the fixed parts and gaps are taken off. With a frame of
  // 440, y at 52 and a title 20 high, 440 - 52 - 2 - 40 - 20 - 15 leaves 311. A frame that is too
  // short gives 0 instead of a negative height.
  const int libre = std::max(0, height() - y - bord - hauteurRappel - Labeltitredernieresaturation->height() - 15);
  ListeSkin->setGeometry(bord, y, std::min(largeur, ListeSkin->LargeurNecessaire()), libre * 2 / 3);
  y += libre * 2 / 3 + 5;
  Labeltitredernieresaturation->setGeometry(bord, y, largeur, Labeltitredernieresaturation->height());
  y = Labeltitredernieresaturation->geometry().bottom() + 1 + 5;
  // Taking the remainder rather than a third loses no pixel to rounding: 311 is shared as 207 and
  // 104.
  ZytStringListSaturation->setGeometry(bord, y, std::min(largeur, ZytStringListSaturation->LargeurNecessaire()),
                                       libre - libre * 2 / 3);
  // Placed from the bottom edge, so it stays there whatever heights the lists receive.
  LabelRappelNiveauSecurite->setGeometry(bord, height() - bord - hauteurRappel, largeur, hauteurRappel);
}

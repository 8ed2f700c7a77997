/*
 * Shows the clients of the data server in a grid laid over a model that holds the rows, the
 * selection and the actions. Actualiser has the model read its data again, then brings the grid's
 * selection, row count and widths into line with it. In the other direction SelectionChangee
 * copies the grid's selection into the model, which then decides whether the two action buttons
 * are enabled. Grid row 0 is the title row, so a model row is always the grid row less one.
 */
#include "app/window/ListeUtilisateursConnectes.h"

#include <QPainter>

#include "app/window/FicheMemo.h"
#include "database/translation/Dictionnaire.h"
#include "platform/loop/Horloge.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/PiecesKit.h"
#include "ui/kit/ListeChaines.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/ListeSkin.h"

namespace {

constexpr int kLargeur = 683;
constexpr int kHauteur = 276;

// Columns 1 to 7: width, title key, title margin, cell margin.
struct TDefColonne {
  std::int32_t largeur;
  const char* titre;
  int margeTitre;
  int margeCellule;
};
// The place in the table gives the column's number: entry 0 is column 1, and Peindre reads entry
// colonne - 1. Column 1 shows an image, so its cell margin is not used.
const TDefColonne kColonnes[7] = {
    {20, "EcrUtilisateursConnectesC", 3, 5},
    {150, "SupConstPoste1", 5, 5},
    {60, "SupConstCode1", 0, 0},
    {120, "EcrUtilisateursConnectesUtilisateur", 5, 5},
    {200, "SupConstEtat_de_la_connexion4", 5, 5},
    {35, "EcrUtilisateursConnectesNo", 5, 5},
    // Wide enough for "hh:mm:ss" within its margins (at 50 the text was cut);
    // the list has that room beside its scroll bar.
    {70, "EcrUtilisateursConnectesDuree", 5, 5},
};

}  // namespace

TFormListeUtilisateursConnectes::TFormListeUtilisateursConnectes(TSvServeur& serveur, TBaseUtilisateurs& base)
    : modele_(std::make_unique<TModeleUtilisateursConnectes>(serveur, base)) {
  setObjectName("FormListeUtilisateursConnectes");
  DefinirTailleClient(QSize(kLargeur, kHauteur));
  setFixedSize(size());
  setFont(PoliceEcran("Arial", 9));
  SetCaption(TexteCle("SupConstListe_des_utilisateurs_connectés_à_cette8"_cp));
  const QPoint client = contentsRect().topLeft();
  liste_ = new TSVSkinListe(this);
  liste_->setObjectName("ListeConnexions");
  liste_->setGeometry(client.x() + 1, client.y() + 1, 680, 240);
  TZytStringList& l = Liste();
  l.setObjectName("Connexions");
  l.SetFixedCols(0);
  l.SetFixedRows(1);
  l.SetRowCount(1);
  l.SetDefaultRowHeight(20);
  l.SetDefaultMinColWidth(5);
  l.SetFixedColor(15073278);
  l.SetColor(6737097);
  l.SetZytOptions(TZytOptions{AvecMultiSelec, AvecSuppression});
  l.SetOptions(TListOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  for (int c = 0; c < 7; ++c) {
    const TDefColonne& d = kColonnes[c];
    // The title is translated once, here, and the painter keeps its own copy of it and of the
    // column's definition.
    const QString titre = TexteCle(String(d.titre));
    auto peintreTitre = [titre, d](TZytCustomList& liste, std::int32_t, std::int32_t, QRect& r, TListZytDrawState) {
      QPainter* p = liste.Canvas();
      if (!p) return;
      p->save();
      QFont gras = p->font();
      gras.setBold(true);
      p->setFont(gras);
      DessinerTexte(*p, r.adjusted(d.margeTitre, 2, -d.margeTitre, -2), titre,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      p->restore();
    };
    auto peintreDonnee = [this, c](TZytCustomList& liste, std::int32_t, std::int32_t lig, QRect& r,
                                   TListZytDrawState etat) {
      QPainter* p = liste.Canvas();
      const std::int32_t ligne = lig - 1;
      // The model is refreshed before the grid's row count is, so a painted row may no longer
      // exist in the model; it is then left blank.
      if (!p || ligne < 0 || ligne >= modele_->Lignes()) return;
      // The cells of one row painted in succession count once: the counter moves only when the row
      // differs from the last one painted.
      if (ligne != derniereLignePeinte_) {
        ++lignesPeintes_;
        derniereLignePeinte_ = ligne;
      }
      p->save();
      Peindre(*p, c + 1, ligne, r, etat.Contient(gdSelected));
      p->restore();
    };
    l.AjouterColonne(String(1, char('1' + c)), d.largeur, peintreTitre, nullptr, peintreDonnee, nullptr,
                     c == 0 ? TraduireCle("VrServeurPrincipalNouveauTypeClient") : String());
    // Columns are numbered from 1, so the count is also the number of the column just added.
    l.Colonne(l.NombreColonnes())->Editable = false;
  }
  // Rows are the model's, found by the grid row painted.
  l.SurAccederAuPremier = [this](TZytCustomList&, TListCoord c) { return c.Y - 1 >= 0 && c.Y - 1 < modele_->Lignes(); };
  l.SurAvancer = l.SurAccederAuPremier;
  l.SurSelection = [this](TZytCustomList&) { ProtegerQt([this] { SelectionChangee(); }); };
  l.SurAccederInfoFantome = [this](TZytCustomList&, int, int lig) {
    return lig - 1 >= 0 && lig - 1 < modele_->Lignes() ? modele_->Bulle(lig - 1) : String();
  };
  // A deletion is accepted only on a row the model holds and declares eligible.
  l.SurRequeteSuppression = [this](TZytCustomList&, TListCoord c) {
    return c.Y - 1 >= 0 && c.Y - 1 < modele_->Lignes() && modele_->Eligible(c.Y - 1);
  };
  // Deleting in the list disconnects the client of the current row alone, while the button acts on
  // the whole selection. The table is read again in both cases.
  l.SurSuppression = [this](TZytCustomList& liste) {
    ProtegerQt([&] {
      const TListCoord c = liste.Courante();
      if (c.Y - 1 >= 0 && c.Y - 1 < modele_->Lignes()) modele_->DeconnecterLigne(c.Y - 1);
      Actualiser();
    });
  };

  auto bouton = [this, client](const char* nom, const char* cle, int x, int largeur) {
    auto* b = new TSVbsSkinButton(this);
    b->setObjectName(nom);
    b->SetCaption(TexteCle(String(cle)));
    // The buttons' top is at 276 - 31 = 245, just under the list, which ends at 1 + 240 = 241.
    b->setGeometry(client.x() + x, client.y() + kHauteur - 31, largeur, 25);
    return b;
  };
  deconnecter_ = bouton("BtnDeconnecter", "EcrUtilisateursConnectesDeconnecter", 8, 160);
  envoyer_ = bouton("BtnEnvoyerMessage", "EcrUtilisateursConnectesEnvoyermessage", 176, 160);
  // The button starts at 683 - 98 = 585 and ends at 675, which leaves on the right the 8 pixels
  // the first button leaves on the left.
  ok_ = bouton("OkButton", "SupConstFermer", kLargeur - 98, 90);
  ok_->Cancel = true;
  ok_->OnClick = [this](TSVbsSkinButton&) { SetModalResult(2); };
  deconnecter_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { Deconnecter(); }); };
  envoyer_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { EnvoyerMessage(); }); };
  Actualiser();
}

TFormListeUtilisateursConnectes::~TFormListeUtilisateursConnectes() { detruite_ = true; }

TZytStringList& TFormListeUtilisateursConnectes::Liste() { return liste_->Liste(); }

// The model comes first, since the selection and the row count are both taken from it.
void TFormListeUtilisateursConnectes::Actualiser() {
  if (detruite_) return;
  modele_->Actualiser();
  TZytStringList& l = Liste();
  // The list's selection follows the model's, which kept the clients still
  // connected.
  l.ViderSelection();
  for (std::int32_t ligne : modele_->Selection()) l.SelectionnerLigne(ligne + 1);
  l.SetRowCount(1 + modele_->Lignes());
  // The first six widths of kColonnes again, put back at each refresh; column 7 keeps the width it
  // has. The constructor ends with a refresh, so a width changed in kColonnes alone would be
  // overwritten here before the window shows.
  const std::int32_t largeurs[6] = {20, 150, 60, 120, 200, 35};
  for (int c = 0; c < 6; ++c) l.SetLargeurColonne(c + 1, largeurs[c]);
  l.Redessiner();
  SelectionChangee();
}

// Ranks in the list's selection start at 1 and its rows count the title: grid rows 1 and 3 become
// model rows 0 and 2. Rows the model does not hold are dropped. The buttons are set last, because
// ActionsActives has to answer for the new selection.
void TFormListeUtilisateursConnectes::SelectionChangee() {
  std::set<std::int32_t> lignes;
  TZytStringList& l = Liste();
  for (std::int32_t rang = 1; rang <= l.NombreLignesSelectionnees(); ++rang) {
    const std::int32_t ligne = l.LigneSelectionnee(rang) - 1;
    if (ligne >= 0 && ligne < modele_->Lignes()) lignes.insert(ligne);
  }
  modele_->Selectionner(lignes);
  deconnecter_->setEnabled(modele_->ActionsActives());
  envoyer_->setEnabled(modele_->ActionsActives());
}

void TFormListeUtilisateursConnectes::Deconnecter() {
  // The grid's selection is taken again, so that the model acts on what is selected at this
  // moment.
  SelectionChangee();
  modele_->DeconnecterSelection();
  Actualiser();
}

void TFormListeUtilisateursConnectes::EnvoyerMessage() {
  SelectionChangee();
  String texte;
  // A memo given up sends nothing and leaves the table as it was.
  if (!SaisirMemo(TraduireCle("EcrListeUtilisateurEnvoiMessageTitre"), TraduireCle("EcrListeUtilisateurEnvoiMessageLabel"), 0,
                  0, std::int32_t(TModeleUtilisateursConnectes::kLongueurMessage), texte, true))
    return;
  if (detruite_) return;
  // The clients may have changed while the memo window was open: the
  // selection is found again by connection number.
  Actualiser();
  modele_->EnvoyerMessage(texte);
}

void TFormListeUtilisateursConnectes::Peindre(QPainter& p, std::int32_t colonne, std::int32_t ligne, const QRect& r,
                                              bool selectionnee) {
  // A selected row is not filled, so what the list has drawn under it stays visible.
  if (!selectionnee) p.fillRect(r, CouleurQt(TSVSkinListe::CouleurListeSkinee(Liste())));
  if (colonne == 1) {
    p.drawImage(r.topLeft() + QPoint(2, 1), ImageTransparente(ChargerImage(modele_->ImageGenre(ligne))));
    return;
  }
  const TDefColonne& d = kColonnes[colonne - 1];
  // The time is read at each cell painted, so a text that depends on it moves on only when the
  // list is repainted.
  const QString texte = VersQString(modele_->TexteCellule(ligne, colonne, Now()));
  DessinerTexte(p, r.adjusted(d.margeCellule, 2, -d.margeCellule, 0), texte,
                (colonne == 6 ? DT_RIGHT : DT_LEFT) | DT_SINGLELINE | DT_NOPREFIX);
}

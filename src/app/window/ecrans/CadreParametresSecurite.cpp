/*
 * Edits the security settings: a level slider, five lists of address ranges, a filter switch and
 * five rule boxes. The handlers pass the user's action to modele_ and then call MettreAJour, which
 * rewrites the whole screen from the model, so the widgets hold no state of their own that counts.
 * While chargement_ is set, the handlers do not write to the model, which keeps the program's own
 * updates from being taken for the user's. CreerListe builds the five lists alike, and each finds
 * its genre through its place in Listes.
 */
#include "app/window/ecrans/CadreParametresSecurite.h"

#include <QPainter>

#include "database/translation/Dictionnaire.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/ListeChaines.h"
#include "ui/kit/Saisies.h"
#include "ui/kit/TexteKit.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/ListeSkin.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/PanneauSkin.h"
#include "ui/skin/PanneauxPack.h"
#include "ui/skin/PuceTitre.h"

namespace {

// The width of a step of the level slider, and where the level's
// description starts beside it.
constexpr int kPasNiveau = 45;
constexpr int kGaucheDescription = 200;

using M = TModeleParametreSecurite;

constexpr int kHauteurLigne = 15;

// Turns a dictionary key into translated text ready for a Qt widget.
QString T(const char* cle) { return VersQString(TraduireCle(cle)); }

}  // namespace

TFicheParametreSecuriteClientServeur::TFicheParametreSecuriteClientServeur(
    QWidget* parent, TClassParametreSecuriteClientServeur& parametres, std::function<void()> apresApplication,
    TSVbsSkinData* skin)
    : TCadreAdministration(parent, skin, "EcrParametreSecuriteClientServeurParametreDeSecurite", 1, false) {
  setObjectName("FicheParametreSecuriteClientServeur");
  DonnerAide(*PanelTitreListe, "MFicheParametresSecurite");
  // The frame's own list is unused here: the address lists are its own.
  ListeSkin->hide();

  GroupBoxNiveauSecurite = new TSVSkinGroupBox(PanelPrincipal);
  GroupBoxNiveauSecurite->setObjectName("GroupBoxNiveauSecurite");
  GroupBoxNiveauSecurite->SetCaption(T("EcrParametreSecuriteClientServeurControleAdresseIPNonPrivilegiees"));
  TrackBarNiveauSecurite = new TSVbsSkinSlider(GroupBoxNiveauSecurite);
  TrackBarNiveauSecurite->setObjectName("TrackBarNiveauSecurite");
  // Levels run from 1 to 4 while the name labels are indexed from 0, so label i stands for level i
  // + 1.
  TrackBarNiveauSecurite->Min = 1;
  TrackBarNiveauSecurite->Max = 4;
  TrackBarNiveauSecurite->Step = 1;
  TrackBarNiveauSecurite->setGeometry(12, 44, 4 * kPasNiveau, 26);
  // Must stay in level order: the index fixes both the label's place over the slider and the level
  // for which it turns bold.
  const char* const niveaux[4][2] = {{"ZytPanelTexteNiveauDesactive", "EcrParametreSecuriteClientServeurDesactive"},
                                     {"ZytPanelTexteNiveauFaible", "EcrParametreSecuriteClientServeurFaible"},
                                     {"ZytPanelTexteNiveauMoyen", "EcrParametreSecuriteClientServeurMoyen"},
                                     {"ZytPanelTexteNiveauEleve", "EcrParametreSecuriteClientServeurEleve"}};
  for (int i = 0; i < 4; ++i) {
    auto* l = new QLabel(T(niveaux[i][1]), GroupBoxNiveauSecurite);
    l->setObjectName(niveaux[i][0]);
    // Each name over its step of the slider, whole: "Désactivé" is wider
    // than a step and starts at the slider's left.
    l->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    // For i = 2 the label starts at 12 + 90 - 5 = 97 and is 55 wide, which is its step from 102 to
    // 147 with 5 more on each side. The first one starts at 4 and is 57 wide.
    l->setGeometry(i == 0 ? 4 : 12 + i * kPasNiveau - 5, 22, i == 0 ? kPasNiveau + 12 : kPasNiveau + 10, 18);
    PanneauxNiveau[std::size_t(i)] = l;
  }
  // The width of 420 is only a start; DisposerCadre widens these labels with the frame.
  auto etiquette = [this](const char* nom, int y) {
    auto* l = new QLabel(GroupBoxNiveauSecurite);
    l->setObjectName(nom);
    l->setGeometry(kGaucheDescription, y, 420, 18);
    return l;
  };
  LabelTitreTexteNiveauSecurite = etiquette("LabelTitreTexteNiveauSecurite", 22);
  LabelProtectionDesIdentifiants = etiquette("LabelProtectionDesIdentifiants", 42);
  LabeljournalisationSaturation = etiquette("LabeljournalisationSaturation", 60);
  LabelLimitationDuNombreDeTentative = etiquette("LabelLimitationDuNombreDeTentative", 78);

  GroupBoxPrivilegiees = new TSVSkinGroupBox(PanelPrincipal);
  GroupBoxPrivilegiees->setObjectName("GroupBoxPrivilegiees");
  // The literal is split after \xe9 because a hexadecimal escape takes in every hex digit that
  // follows, and the e of "es" would be read as part of it.
  GroupBoxPrivilegiees->SetCaption(T("EcrParametreSecuriteClientServeurAdressesPrivil\xe9gi\xe9" "es"));
  CreerListe(GroupBoxPrivilegiees, 0, 3)->setObjectName("ZytStringListAdressesPrivilegieesClient");

  GroupBoxAddressesControlees = new TSVSkinGroupBox(PanelPrincipal);
  GroupBoxAddressesControlees->setObjectName("GroupBoxAddressesControlees");
  GroupBoxAddressesControlees->SetCaption(T("EcrParametreSecuriteClientServeurAdressesControlees"));
  RadioButtonadresseinterdiction = new TSVSkinRadioButton(GroupBoxAddressesControlees);
  RadioButtonadresseinterdiction->setObjectName("RadioButtonadresseinterdiction");
  RadioButtonadresseinterdiction->SetCaption(T("EcrParametreSecuriteClientServeurGereradressesParInterdiction"));
  RadioButtonadresseinterdiction->setGeometry(10, 22, 220, 18);
  RadioButtonadresseautorisation = new TSVSkinRadioButton(GroupBoxAddressesControlees);
  RadioButtonadresseautorisation->setObjectName("RadioButtonadresseautorisation");
  RadioButtonadresseautorisation->SetCaption(T("EcrParametreSecuriteClientServeurGereradressesParAutorisation"));
  RadioButtonadresseautorisation->setGeometry(10, 42, 220, 18);
  // The two buttons share one handler, and the one clicked tells which way of control was chosen.
  // Each handler captures its own r by value.
  for (TSVSkinRadioButton* r : {RadioButtonadresseinterdiction, RadioButtonadresseautorisation})
    r->OnClick = [this, r](TSVCustomCBRB&) {
      if (chargement_) return;
      modele_->ChoisirParInterdiction(r == RadioButtonadresseinterdiction);
      MettreAJour();
    };
  // The genre 4 is only the starting value: MettreAJour sets the controlled list's genre from the
  // model.
  CreerListe(GroupBoxAddressesControlees, 1, 4)->setObjectName("ZytStringListAdresseInterditeCLient");

  GroupBoxadressevardellonet = new TSVSkinCheckBoxGroupBox(PanelPrincipal);
  GroupBoxadressevardellonet->setObjectName("GroupBoxadressevardellonet");
  GroupBoxadressevardellonet->SetCaption(T("EcrParametreSecuriteClientServeurFiltragesDesApplications"));
  auto* puceWeb = new TSVSkinPuceTitre(GroupBoxadressevardellonet);
  puceWeb->setObjectName("Labelautoriservardellonet");
  puceWeb->SetCaption(T("EcrParametreSecuriteClientServeurConnecterVRnetUniquementDepuis"));
  puceWeb->setGeometry(10, 24, 230, 18);
  CreerListe(GroupBoxadressevardellonet, 2, 6)->setObjectName("ZytStringListSaisissezIPPosteNet");
  auto* puceService = new TSVSkinPuceTitre(GroupBoxadressevardellonet);
  puceService->setObjectName("Labelautoriserserviceweb");
  puceService->SetCaption(T("EcrParametreSecuriteClientServeurConnecterVRServiceWebUniquement"));
  puceService->setGeometry(250, 24, 230, 18);
  // This list takes place 4 although place 3 is filled later. The place in Listes is what counts,
  // not the order of creation.
  CreerListe(GroupBoxadressevardellonet, 4, 8)->setObjectName("ZytStringListSaisissezIPPosteServiceweb");

  GroupBoxAdresseServeur = new TSVSkinCheckBoxGroupBox(PanelPrincipal);
  GroupBoxAdresseServeur->setObjectName("GroupBoxAdresseServeur");
  GroupBoxAdresseServeur->SetCaption(T("EcrParametreSecuriteClientServeurFiltragesDesApplications"));
  auto* puceServeur = new TSVSkinPuceTitre(GroupBoxAdresseServeur);
  puceServeur->setObjectName("LabelAutoriserserveur");
  puceServeur->SetCaption(T("EcrParametreSecuriteClientServeurConnecterVRServeurUniquementDepuis"));
  CreerListe(GroupBoxAdresseServeur, 3, 5)->setObjectName("ZytStringListSaisissezIPPosteServeur");
  // The box is hidden but its list and its three rule boxes still exist, because MettreAJour runs
  // through all five places of both arrays.
  GroupBoxAdresseServeur->hide();

  // The rule check boxes, in the order of the model's rules.
  const char* const regles[5] = {"CheckBoxvardelloNetPourServeurServeurhttp", "CheckBoxvardelloNetPourServeurClient",
                                 "CheckBoxvardelloNetPourServeurInterdireServiceweb",
                                 "CheckBoxvardelloNetInterdireClient", "CheckBoxServicewebInterdireClient"};
  // The index i is the rule's number in the model. Rules 0 to 2 go into the hidden server box, and
  // 3 and 4 into the visible filter box, which alone get a caption here.
  for (std::size_t i = 0; i < 5; ++i) {
    auto* cb = new TSVSkinCheckBox(i < 3 ? static_cast<QWidget*>(GroupBoxAdresseServeur) : GroupBoxadressevardellonet);
    cb->setObjectName(regles[i]);
    if (i >= 3) cb->SetCaption(T("EcrParametreSecuriteClientServeurInterdireAdressesVRClient"));
    cb->OnClick = [this, i](TSVCustomCBRB& c) {
      if (chargement_) return;
      modele_->CocherRegle(i, c.Checked());
      MettreAJour();
    };
    CasesRegles[i] = cb;
  }
  CasesRegles[3]->setGeometry(10, 150, 230, 18);
  CasesRegles[4]->setGeometry(250, 150, 230, 18);
  // The box's own check mark is the filter switch. MettreAJour then enables or disables the rules
  // and the lists that depend on it.
  GroupBoxadressevardellonet->OnCBClick() = [this](TSVCustomCBRB& c) {
    if (chargement_) return;
    modele_->CocherFiltrage(c.Checked());
    MettreAJour();
  };
  // The handler goes through ChangerNiveau, which tells a user's move from one made by
  // MettreAJour.
  TrackBarNiveauSecurite->OnChange = [this](TSVbsSkinSlider&) { ChangerNiveau(); };

  if (skin) {
    for (TSVSkinGroupBox* g : {GroupBoxNiveauSecurite, GroupBoxPrivilegiees, GroupBoxAddressesControlees})
      g->SetSkin(skin);
    GroupBoxadressevardellonet->SetSkin(skin);
    GroupBoxAdresseServeur->SetSkin(skin);
  }
  // The model reads the text in force; the screen shows it without applying.
  modele_ = std::make_unique<M>(parametres, std::move(apresApplication));
  resize(640, 560);
  // Needs the model created just above, as every displayed value is read from it.
  MettreAJour();
  // From here on, the handlers pass the user's actions to the model.
  chargement_ = false;
}

TFicheParametreSecuriteClientServeur::~TFicheParametreSecuriteClientServeur() = default;

// Builds a two-column list of ranges, start and end, and records it at place rang. The caller only
// has to name the widget returned.
TSVSkinListe* TFicheParametreSecuriteClientServeur::CreerListe(QWidget* parent, std::size_t rang, std::int32_t genre) {
  auto* hote = new TSVSkinListe(parent);
  // The callbacks below read the genre from this entry each time they run instead of capturing it,
  // because the controlled list's genre can change after creation.
  Listes[rang] = {hote, genre};
  TZytStringList& l = hote->Liste();
  l.SetFixedCols(0);
  // The two fixed rows are the header and the creation row, so the first range stands on grid row
  // 2.
  l.SetFixedRows(2);
  l.SetDefaultRowHeight(kHauteurLigne);
  // Without the modification option, an existing range is replaced by deleting it and typing it
  // again.
  l.SetZytOptions(TZytOptions{AvecCreation, AvecSuppression});
  l.AvecCouleursSkin = true;
  l.SetCreateBitmap(TCreateBitmap::cbNone);
  const char* const colonnes[2][2] = {{"ColIp1", "EcrParametreSecuriteClientServeurDe"},
                                      {"ColIp2", "EcrParametreSecuriteClientServeurA"}};
  for (int c = 0; c < 2; ++c) {
    const QString entete = T(colonnes[c][1]);
    const bool debut = c == 0;
    l.AjouterColonne(
        colonnes[c][0], 100,
        PeintreEnteteGras(entete),
        // The creation row across both columns: the prompt or the pending address.
        [this](TZytCustomList& s, std::int32_t col, std::int32_t lig, QRect& r, TListZytDrawState) {
          QPainter* p = s.Canvas();
          if (!p) return;
          p->save();
          // The text is laid out over the rectangle of both columns, and each column paints it in
          // turn. The clip lets each draw only its own part, so the two halves join into one line.
          p->setClipRect(r);
          EcrireCellule(*p, s.RectangleCellules(0, lig, 1, lig), VersQString(modele_->TexteLigneCreation()));
          p->restore();
          (void)col;
        },
        [this, rang, debut](TZytCustomList& s, std::int32_t, std::int32_t lig, QRect& r, TListZytDrawState) {
          QPainter* p = s.Canvas();
          const auto plages = modele_->Plages(Listes[rang].Genre);
          // Grid row 2 is range 0. Rows 0 and 1 give a negative number that becomes huge as a
          // size_t, so the test below rejects them along with rows past the end.
          const std::size_t ligne = std::size_t(lig - 2);
          if (!p || ligne >= plages.size()) return;
          QFont gras = p->font();
          gras.setBold(true);
          p->setFont(gras);
          // The colour is asked for at each painting, since it follows the genre that the list has
          // at that moment.
          p->setPen(CouleurQt(TColor(modele_->CouleurAdresses(Listes[rang].Genre))));
          EcrireCellule(*p, r, VersQString(debut ? plages[ligne].De : plages[ligne].A));
        },
        [this, rang, debut](TZytCustomList& s, std::int32_t col, std::int32_t lig, TypeToucheDeValidation& touche,
                            bool& continuer) {
          continuer = false;
          // The start cell opens empty. The end cell opens with the pending start address, so
          // validating it unchanged submits a range of one single address.
          String texte = debut ? String() : modele_->AdresseDebutSaisie();
          if (!SaisirTexteDansCellule(s, sdTexte, col, lig, std::int32_t(M::kLongueurAdresse), true, true, nullptr,
                                      touche, texte))
            return;
          if (debut) {
            // The model holds the start address until the end is typed, and its acceptance carries
            // the entry on to the second column. That pending address is not tied to a genre, so
            // all the lists draw the same creation text.
            continuer = modele_->SaisirDebut(texte);
          } else {
            modele_->SaisirFin(Listes[rang].Genre, texte);
            // A start address still pending means that the range was not completed, so the entry
            // goes on. Once the model has cleared it, the entry ends.
            continuer = !modele_->AdresseDebutSaisie().empty();
          }
          // Reached after refused values as well, so the creation row shows what the model now
          // holds. A cancelled entry returns earlier and changes nothing.
          MettreAJour();
        },
        String());
  }
  // Entering or advancing to a cell is allowed only while its row exists; the creation row is
  // among them.
  l.SurAccederAuPremier = [](TZytCustomList& s, TListCoord c) { return c.Y < s.RowCount(); };
  l.SurAvancer = l.SurAccederAuPremier;
  l.SurSuppression = [this, rang](TZytCustomList& s) {
    // Only the first selected range is deleted, and its row is read before the selection is
    // cleared.
    if (s.NombreLignesSelectionnees() < 1) return;
    modele_->SupprimerPlage(Listes[rang].Genre, std::size_t(s.LigneSelectionnee(1) - 1));
    s.ViderSelection();
    MettreAJour();
  };
  return hote;
}

// When MettreAJour itself moves the slider, chargement_ is set and the level is not written back
// to the model.
void TFicheParametreSecuriteClientServeur::ChangerNiveau() {
  if (!chargement_) modele_->ChangerNiveau(TrackBarNiveauSecurite->Value());
  MettreAJour();
}

void TFicheParametreSecuriteClientServeur::MettreAJour() {
  // The previous value is kept because calls can nest: SetValue below can lead through
  // ChangerNiveau back to here. The inner call then restores true, and the outer one goes on
  // updating under the flag.
  const bool avant = chargement_;
  chargement_ = true;
  const std::int32_t niveau = modele_->Niveau();
  // Setting the slider only when it differs ends that nesting, since an inner call finds the level
  // already in place.
  if (TrackBarNiveauSecurite->Value() != niveau) TrackBarNiveauSecurite->SetValue(niveau);
  for (int i = 0; i < 4; ++i) {
    QLabel* l = PanneauxNiveau[std::size_t(i)];
    QFont police = l->font();
    police.setBold(i + 1 == niveau);
    l->setFont(police);
    QPalette couleurs = l->palette();
    // Red marks only the first name, and only while level 1 is in force; the three others are
    // always black.
    couleurs.setColor(QPalette::WindowText, i == 0 && niveau == 1 ? Qt::red : Qt::black);
    l->setPalette(couleurs);
  }
  LabelTitreTexteNiveauSecurite->setText(VersQString(modele_->TitreNiveau()));
  // The model's texts begin with their dash already.
  LabelProtectionDesIdentifiants->setText(VersQString(modele_->TexteProtection()));
  LabeljournalisationSaturation->setText(VersQString(modele_->TexteJournalisation()));
  LabelLimitationDuNombreDeTentative->setText(VersQString(modele_->TexteLimitation()));

  // These two can be set freely here, because their click handler returns at once while
  // chargement_ is set.
  RadioButtonadresseinterdiction->SetChecked(modele_->ParInterdiction());
  RadioButtonadresseautorisation->SetChecked(!modele_->ParInterdiction());
  GroupBoxadressevardellonet->SetCBChecked(modele_->Filtrage());
  for (std::size_t i = 0; i < 5; ++i) {
    // Rule boxes are set without raising their event, then made usable only while filtering is
    // active in the model.
    CasesRegles[i]->CocherSansEvenement(modele_->Regle(i));
    CasesRegles[i]->setEnabled(modele_->FiltrageActif());
  }
  // Must come before the loop, which uses the genre to count the rows.
  ListeControlee().Genre = modele_->GenreListeControlee();
  for (std::size_t rang = 0; rang < Listes.size(); ++rang) {
    TListeAdresses& a = Listes[rang];
    // The lists at places 0 and 1, privileged and controlled addresses, stay usable whether or not
    // filtering is active.
    if (rang >= 2) a.Liste->setEnabled(modele_->FiltrageActif());
    TZytStringList& l = a.Liste->Liste();
    // The model's count includes the fixed rows, so they are taken off: a count of 5 means 3
    // ranges.
    l.ActualiserLignes(modele_->LignesListe(a.Genre) - l.FixedRows(), 1, 0);
    l.Redessiner();
  }
  chargement_ = avant;
}

void TFicheParametreSecuriteClientServeur::DisposerCadre() {
  // Nothing can be placed before the widgets exist. The constructor's resize comes after all of
  // them have been created.
  if (!GroupBoxAdresseServeur) return;
  PanelPrincipal->setGeometry(rect());
  const int bord = 2;
  const int largeur = width() - 2 * bord;
  PanelTitreListe->setGeometry(bord, bord, largeur, PanelTitreListe->height());
  int y = PanelTitreListe->geometry().bottom() + 1 + 5;
  GroupBoxNiveauSecurite->setGeometry(bord, y, largeur, 104);
  // The level's description takes the box's width: at a fixed 420 its
  // longest line was cut.
  for (QLabel* l : {LabelTitreTexteNiveauSecurite, LabelProtectionDesIdentifiants, LabeljournalisationSaturation,
                    LabelLimitationDuNombreDeTentative})
    l->resize(std::max(420, largeur - kGaucheDescription - 8), l->height());
  y += 104 + 5;
  // With a frame of 640, largeur is 636 and moitie is 315. The right box takes what remains, 316,
  // so the odd pixel is not lost.
  const int moitie = (largeur - 5) / 2;
  GroupBoxPrivilegiees->setGeometry(bord, y, moitie, 150);
  GroupBoxAddressesControlees->setGeometry(bord + moitie + 5, y, largeur - moitie - 5, 150);
  Listes[0].Liste->setGeometry(10, 24, 220, 116);
  Listes[1].Liste->setGeometry(10, 64, 220, 80);
  y += 150 + 5;
  // Takes the height left down to the border but at least 180, enough for the rule boxes that end
  // at 168.
  GroupBoxadressevardellonet->setGeometry(bord, y, largeur, std::max(180, height() - y - bord));
  // The web front end's column and the web service's, each with its title
  // whole over its list.
  const int colonne = std::max(240, (largeur - 20) / 2);
  // The titles are not kept as members and are found by object name, so these strings must match
  // those given in the constructor. At a frame width of 640 a column is 308, which puts the second
  // title at 318.
  for (const auto& [nom, x] : {std::pair{"Labelautoriservardellonet", 10}, std::pair{"Labelautoriserserviceweb", 10 + colonne}})
    if (auto* puce = GroupBoxadressevardellonet->findChild<QWidget*>(nom)) puce->setGeometry(x, 24, colonne - 10, 18);
  // The lists start at 46, just under titles that end at 42, and finish at 146, above the rule
  // boxes at 150.
  Listes[2].Liste->setGeometry(10, 46, 220, 100);
  Listes[4].Liste->setGeometry(10 + colonne, 46, 220, 100);
  CasesRegles[3]->setGeometry(10, 150, colonne - 10, 18);
  CasesRegles[4]->setGeometry(10 + colonne, 150, colonne - 10, 18);
  // The hidden server box is given the same place as the filter box, so only one of the two can be
  // shown at a time.
  GroupBoxAdresseServeur->setGeometry(bord, y, largeur, 180);
  Listes[3].Liste->setGeometry(10, 46, 220, 100);
}

/*
 * Shows and edits how the server reaches its controller. The widgets hold no settings of their
 * own: ActualiserEcran reads the main object and the controller connection and redraws everything
 * from them, and each action changes those objects first, then calls it. The edits are read-only
 * displays; a press on one is caught by eventFilter, which opens an in-place entry over it. The
 * destructor has the main object write the connection settings, so that object must outlive this
 * screen.
 */
#include "app/window/FicheParametresServeur.h"

#include <arpa/inet.h>
#include <QLineEdit>
#include <QMouseEvent>

#include "app/FormServeurPrincipalNouveau.h"
#include "platform/rtl/Format.h"
#include "database/TableXi.h"
#include "network/users/BaseUtilisateurs.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/TexteQt.h"
#include "ui/kit/SaisiePort.h"
#include "ui/kit/Saisies.h"
#include "ui/skin/Arrondi.h"
#include "ui/skin/BoutonSkin.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/GroupBox.h"
#include "ui/skin/JaugeInfinie.h"
#include "ui/skin/JeuxCouleurs.h"
#include "ui/skin/PanelTitre.h"
#include "ui/skin/SaisiesPack.h"
#include "ui/skin/SkinsApplication.h"

namespace {
QString Cle(const char* cle) { return TexteCle(String(cle)); }
constexpr TColor kCouleurRecherche = 0x8CC6FF;
}  // namespace

TFicheParametresServeur::TFicheParametresServeur(QWidget* parent, TFormServeurPrincipalNouveau& fiche)
    : QWidget(parent), fiche_(fiche) {
  fiche_.Tracer("TFicheParametresServeur.FormCreate() --->");
  resize(746, 501);
  setFont(PoliceEcran("Arial", 9));
  // Skinned: it takes the skin of the container the window puts the frame in.
  auto* titreListe = new TSVSkinPanelTitre(this);
  titreListe->setObjectName("PanelTitreListe");
  titreListe->setGeometry(8, 8, 730, 26);
  titreListe->SetCaption(" " + TexteCle("SupConstParamètres_de_connexion4"_cp));
  recherche_ = new TSVPanelArrondi(this);
  recherche_->setObjectName("PanelRecherche");
  recherche_->setGeometry(8, 42, 730, 118);
  titre_ = new QLabel(recherche_);
  titre_->setObjectName("LabelTitre");
  titre_->setFont(PoliceEcran("Arial", 10, true));
  titre_->setGeometry(12, 10, 700, 20);
  jauge_ = new TSVGaugeInfinie(recherche_);
  jauge_->setObjectName("JaugeRecherche");
  jauge_->SetCouleur(0x0000FF);
  jauge_->setGeometry(12, 36, 300, 16);
  jauge_->SetStartAuto(true);
  desactivation_ = new QLabel(recherche_);
  desactivation_->setObjectName("LabelDesactivationAutomatique");
  desactivation_->setFont(PoliceEcran("Arial", 9, true));
  QPalette rouge = desactivation_->palette();
  rouge.setColor(QPalette::WindowText, Qt::red);
  desactivation_->setPalette(rouge);
  desactivation_->setGeometry(12, 60, 700, 18);
  auto* commentaire = new QLabel(Cle("EcrParametresServeurCommentaire"), recherche_);
  commentaire->setObjectName("LabelCommentaire");
  commentaire->setGeometry(12, 84, 700, 28);
  commentaire->setWordWrap(true);

  udp_ = new TSVSkinRadioButton(this);
  udp_->setObjectName("RBRechercheUDP");
  udp_->SetCaption(Cle("EcrParametresServeurRechercheAutomatique"));
  udp_->setGeometry(16, 172, 400, 20);
  auto* panelUdp = new TSVGroupBox(this);
  panelUdp->setObjectName("PanelUDP");
  panelUdp->setGeometry(16, 196, 714, 56);
  auto* lUdp = new QLabel(Cle("EcrParametresServeurSaississezPortUDP"), panelUdp);
  lUdp->setObjectName("LabelSaisirConnexionUDP");
  lUdp->setGeometry(12, 20, 300, 18);
  portUdp_ = new TSVbsSkinEdit(panelUdp);
  portUdp_->setObjectName("PanelSaisiePortUDP");
  portUdp_->setGeometry(320, 18, 80, 21);
  // Typing goes through SaisirPort, which opens its own entry over this edit, so the edit itself
  // only displays the controller's value. The address and the TCP port work the same way.
  portUdp_->SetReadOnly(true);

  tcp_ = new TSVSkinRadioButton(this);
  tcp_->setObjectName("RBRechercheTCP");
  tcp_->SetCaption(Cle("EcrParametresServeurConnexionDirecte"));
  tcp_->setGeometry(16, 264, 400, 20);
  auto* panelTcp = new TSVGroupBox(this);
  panelTcp->setObjectName("PanelTCP");
  panelTcp->setGeometry(16, 288, 714, 84);
  auto* lTcp = new QLabel(Cle("EcrParametresServeurSaisissezAdresseControleur"), panelTcp);
  lTcp->setObjectName("LabelSaisirConnnexionTCP");
  lTcp->setGeometry(12, 18, 500, 18);
  auto* lAdresse = new QLabel(Cle("SupConstAdresse_ip4"), panelTcp);
  lAdresse->setObjectName("LabelAdresseIP");
  lAdresse->setGeometry(12, 46, 90, 18);
  adresse_ = new TSVbsSkinEdit(panelTcp);
  adresse_->setObjectName("PanelSaisieAdresseIP");
  adresse_->setGeometry(104, 44, 180, 21);
  adresse_->SetReadOnly(true);
  auto* separation = new QLabel(":", panelTcp);
  separation->setObjectName("LabelSeparation");
  separation->setGeometry(290, 46, 8, 18);
  auto* lPort = new QLabel(Cle("EcrParametresServeurPortTCP"), panelTcp);
  lPort->setObjectName("LabelPortTCP");
  lPort->setGeometry(304, 46, 70, 18);
  portTcp_ = new TSVbsSkinEdit(panelTcp);
  portTcp_->setObjectName("PanelSaisiePortTCP");
  portTcp_->setGeometry(378, 44, 80, 21);
  portTcp_->SetReadOnly(true);

  connecter_ = new TSVbsSkinButton(this);
  connecter_->setObjectName("BtnConnecter");
  connecter_->setGeometry(16, 388, 200, 26);
  defaut_ = new TSVbsSkinButton(this);
  defaut_->setObjectName("BtnDefaut");
  defaut_->SetCaption(TexteCle("SupConstValeurs_par_défaut4"_cp));
  defaut_->setGeometry(230, 388, 200, 26);

  // One handler serves both radio buttons and reads udp_ alone, so it counts on udp_ being already
  // unticked when tcp_ is clicked. ActualiserEcran then sets both again from the stored choice.
  auto choix = [this](TSVCustomCBRB&) {
    ProtegerQt([this] {
      fiche_.DefinirRechercheUdp(udp_->Checked());
      ActualiserEcran();
    });
  };
  udp_->OnClick = choix;
  tcp_->OnClick = choix;
  connecter_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { Connecter(); }); };
  defaut_->OnClick = [this](TSVbsSkinButton&) { ProtegerQt([this] { Defaut(); }); };
  // These four are watched only so that a press on them ends a pending entry first; eventFilter
  // lets their press through and their own click handlers still run.
  for (QWidget* w : std::initializer_list<QWidget*>{udp_, tcp_, connecter_, defaut_}) w->installEventFilter(this);
  // The filter sits on the inner line edit of each skin edit, and eventFilter compares against
  // that same object.
  for (TSVbsSkinEdit* e : {portUdp_, adresse_, portTcp_}) e->Edition().installEventFilter(this);
  // Comes after the whole construction because it uses nearly every widget created above.
  ActualiserEcran();
  fiche_.Tracer("<--- TFicheParametresServeur.FormCreate()");
}

TFicheParametresServeur::~TFicheParametresServeur() { fiche_.EcrireReglagesConnexion(); }

// Must be called after each change of the state or the settings, since nothing here is updated one
// widget at a time.
void TFicheParametresServeur::ActualiserEcran() {
  // As a number, the state can be tested by ranges. State 5 gives the disconnect caption, a
  // visible gauge and the search colour; state 7 keeps the caption, hides the gauge and takes the
  // skin colour; state 2 gives the connect caption, no gauge and the search colour.
  const auto etat = std::int32_t(fiche_.Etat());
  TSvClientControleur& controleur = fiche_.ClientControleur();
  const bool connecte = controleur.TcpActif();
  titre_->setText(VersQString(TexteEtatConnexion(fiche_.Etat())));
  connecter_->SetCaption(Cle(etat > 2 ? "EcrParametresServeurSeDeconnecter" : "EcrParametresServeurSeConnecter"));
  connecter_->setEnabled(true);
  recherche_->SetColor(etat >= 7 && etat <= 22 ? JeuxCouleursPredefinis()[kJeuSkinServeur].Couleurs[2] : kCouleurRecherche);
  jauge_->setVisible(etat >= 3 && etat <= 6);
  // The countdown shows only while the controller's TCP link is down and the data server's is
  // still active.
  const bool compte = !connecte && fiche_.ServeurDonnees().TcpActif();
  desactivation_->setVisible(compte);
  if (compte)
    desactivation_->setText(VersQString(
        Format(DepuisQString(Cle("VrServeurPrincipalNouveauDesactivationDansNMinutes")), {fiche_.CompteurArret()})));
  udp_->SetChecked(fiche_.RechercheUdp());
  tcp_->SetChecked(!fiche_.RechercheUdp());
  for (QWidget* w : std::initializer_list<QWidget*>{udp_, tcp_, defaut_}) w->setEnabled(!connecte);
  portUdp_->SetText(VersQString(controleur.PortUdpServeur()));
  adresse_->SetText(VersQString(controleur.AdresseIpServeur()));
  portTcp_->SetText(VersQString(controleur.PortTcpServeur()));
  // Only the edits of the chosen method are open, and none while connected. Disconnected with UDP
  // chosen, the UDP port is enabled and the address and TCP port are not. SaisirPort and
  // SaisirAdresse rely on these flags.
  portUdp_->setEnabled(!connecte && fiche_.RechercheUdp());
  adresse_->setEnabled(!connecte && !fiche_.RechercheUdp());
  portTcp_->setEnabled(!connecte && !fiche_.RechercheUdp());
}

void TFicheParametresServeur::SaisirPort(bool udp) {
  TSVbsSkinEdit& edit = udp ? *portUdp_ : *portTcp_;
  // The enabled flag carries the rule set in ActualiserEcran, so a direct call is also refused
  // while connected or when the other method is chosen.
  if (!edit.isEnabled()) return;
  TSvClientControleur& controleur = fiche_.ClientControleur();
  String texte = udp ? controleur.PortUdpServeur() : controleur.PortTcpServeur();
  TypeToucheDeValidation touche{};
  // The entry works on a local copy of the text; when it returns false the controller keeps its
  // port.
  if (!SaisirPortDansRect(texte, udp ? 0 : 1, edit, edit.rect(), touche, true)) return;
  if (udp)
    controleur.SetPortUdpServeur(texte);
  else
    controleur.SetPortTcpServeur(texte);
  ActualiserEcran();
}

void TFicheParametresServeur::SaisirAdresse() {
  if (!adresse_->isEnabled()) return;
  TSvClientControleur& controleur = fiche_.ClientControleur();
  String texte = controleur.AdresseIpServeur();
  TypeToucheDeValidation touche{};
  if (!SaisirTexteDansRect(*adresse_, 0, adresse_->rect(), 100, true, true, true, &ValiderSurRetour, touche, texte))
    return;
  // An address as typed; otherwise the text without its blanks.
  in6_addr lue{};
  // inet_pton returns 1 only for a well-formed address of the given family. The IPv6 structure is
  // large enough for either result, and its bytes are not used: the parse serves as a test and the
  // text is stored as typed.
  if (::inet_pton(AF_INET, texte.c_str(), &lue) == 1 || ::inet_pton(AF_INET6, texte.c_str(), &lue) == 1) {
    controleur.SetAdresseIpServeur(texte);
  } else {
    controleur.SetAdresseIpServeur(AdresseSelonMasque(texte));
  }
  ActualiserEcran();
}

String AdresseSelonMasque(const String& texte) {
  // The edit of four groups of three digits: what does not fit is dropped,
  // a dot moves on to the next group.
  QLineEdit masque;
  // The line edit is never shown; it only lends its mask handling. The mask has to be in place
  // before setText, so that the text is fitted to it on the way in.
  masque.setInputMask(MasqueEditionQt(QStringLiteral("!000\\.000\\.000\\.000;1;_")));
  masque.setText(VersQString(texte));
  String forme;
  // Drops the mask's fill characters, spaces and underscores; the digits and the dots stay.
  for (char c : DepuisQString(masque.text()))
    if (c != ' ' && c != '_') forme += c;
  return forme;
}

void TFicheParametresServeur::Defaut() {
  // Resets the values in the controller connection, and the refresh then brings them back into the
  // edits. The button is disabled while connected, but this method makes no such test itself.
  fiche_.ClientControleur().InitialiserPorts();
  ActualiserEcran();
}

void TFicheParametresServeur::Connecter() {
  // Read before the switch below, which can change the link.
  const bool connecte = fiche_.ClientControleur().TcpActif();
  TBaseUtilisateurs* base = BaseUtilisateursProcessus();
  // Starting a connection always asks for a login. When already connected, it is asked only if the
  // users base exists and its table has at least one record; a missing base or an empty table
  // gives false. Set before the switch so that it is in place when that runs.
  fiche_.Administrateur().DemanderLogin = !connecte || (base && XiNombreArticles(base->TableUtilisateurs()) > 0);
  // The same call serves to connect and to disconnect, as the button has a single handler for both
  // captions.
  fiche_.BasculerRechercheControleur();
  ActualiserEcran();
}

bool TFicheParametresServeur::eventFilter(QObject* objet, QEvent* evenement) {
  if (evenement->type() != QEvent::MouseButtonPress) return false;
  bool pris = false;
  ProtegerQt([&] {
    // A pending in-place entry ends before anything else here acts.
    TerminerSaisieEnCours(false);
    if (objet == &portUdp_->Edition()) {
      SaisirPort(true);
      pris = true;
    } else if (objet == &portTcp_->Edition()) {
      SaisirPort(false);
      pris = true;
    } else if (objet == &adresse_->Edition()) {
      SaisirAdresse();
      pris = true;
    }
  });
  // True keeps the press from the line edit, whose entry has already been handled; false lets the
  // radio buttons and push buttons receive theirs.
  return pris;
}

#pragma once
// Rich texts in dialog boxes: the editor frame (a text view with our two
// skinned bars, read-only or editable, sized to a page given in twips at
// 96 dots per inch), the help box that hosts it, and the translation
// editor: the stored description of a rich-text message (which kind of
// box shows it, with which buttons, title, page and text) that builds the
// box around an editor frame and keeps its description when the kind
// changes.
//
// Rich text is a small HTML subset (paragraphs, line breaks, bold, italic,
// underline, colour, size, face, links): a strict reader keeps those tags
// and attributes and drops every other before the document sees it, so no
// picture, style sheet or other resource is ever loaded. A link opens only
// when its scheme is exactly http or https, through the program's link
// opener. Files are read only from the configured folder, by a bare name.
#include <QLineEdit>
#include <QPointer>
#include <QTextBrowser>

#include <array>
#include <memory>

#include "ui/skin/BoiteDialogue.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/MessagesSkin.h"

enum TSVModeEditeur : std::uint8_t { SVMVisualisation = 0, SVMConception = 1 };
enum TSVTypeEditeur : std::uint8_t { SVAucun = 0, SVBoite = 1, SVInformation = 2, SVConfirmation = 3, SVAide = 4 };

// The rich text kept: only the subset's tags and attributes.
QString NettoyerTexteRiche(const QString& texte);

// The folder of the rich-text files (empty: none is read).
String& DossierTextesRiches();

// The page of an editor, in twips.
struct TEnTeteTexte {
  int LargeurPage = 0, HauteurPage = 0;
  bool operator==(const TEnTeteTexte&) const = default;
};
int TwipsVersPixels(int twips);
int PixelsVersTwips(int pixels);

class TSVSkinCadreEditeur : public TSVFrame {
 public:
  explicit TSVSkinCadreEditeur(QWidget* parent = nullptr);

  QTextBrowser& Editeur() { return *editeur_; }
  TSVbsSkinScrollBar* FScrollBarVert = nullptr;
  TSVbsSkinScrollBar* FScrollBarHor = nullptr;

  TSVModeEditeur Mode() const { return mode_; }
  void SetMode(TSVModeEditeur m);
  TSVTypeEditeur TypeEditeur = SVAucun;
  // A bare name in the folder of rich texts; a name that is not there is cleared.
  const String& FichierRTF() const { return fichier_; }
  void SetFichierRTF(const String& nom);
  TEnTeteTexte Header() const { return entete_; }
  void SetHeader(const TEnTeteTexte& entete);
  QString TexteRiche() const;
  void SetTexteRiche(const QString& texte);
  bool NePasEnregistrer = false;

  void Redimensionner();
  void ActualiserBarres();
  void AjusterTaillePage();
  // A link of the text chosen: opened only for http and https.
  void LienClique(const QUrl& lien);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  void SuivreEditeur();
  QTextBrowser* editeur_;
  TSVModeEditeur mode_ = SVMVisualisation;
  String fichier_;
  TEnTeteTexte entete_;
  int hauteurDocument_ = 1;
  bool gardeV_ = false, gardeH_ = false;
};

// The help mascot with an editor frame as its body; in design mode the
// title is typed in a line edit on the band.
class TSVMrFicheEditeur : public TSVCustomMrFiche {
 public:
  void Construire(TSVModeEditeur mode, TSVbsSkinData* skin, const String& fichier = {});
  void DefinirMode(TSVModeEditeur mode);
  QString CaptionEditeur() const;
  void SetCaptionEditeur(const QString& v);
  TSVSkinCadreEditeur* CadreEditeur() const { return dynamic_cast<TSVSkinCadreEditeur*>(Cadre()); }
  QLineEdit* EditionTitre() const { return titreEdition_; }

 protected:
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  QPointer<QLineEdit> titreEdition_;
};

class TEditeurPossible {
 public:
  bool Possible = false;
  TSVBDBoutons Boutons = 0;
};

class TSVTraductionEditeur : public TSVSkinFrame {
 public:
  explicit TSVTraductionEditeur(QWidget* parent = nullptr, TSVbsSkinData* skin = nullptr, bool horsCadre = false);
  ~TSVTraductionEditeur() override;

  TSVTypeEditeur TypeCourant() const { return type_; }
  void SetTypeCourant(TSVTypeEditeur t);
  const TEditeurPossible& Possibles(TSVTypeEditeur t) const { return possibles_[t]; }
  void SetPossibles(TSVTypeEditeur t, const TEditeurPossible& v);
  const QString& Titre() const { return titre_; }
  void SetTitre(const QString& v);
  const TEnTeteTexte& Header() const { return entete_; }
  void SetHeader(const TEnTeteTexte& v);
  QString TexteRiche() const { return contenu_; }
  void SetTexteRiche(const QString& v);
  int LargeurEditeur() const;
  void SetLargeurEditeur(int v);
  int HauteurEditeur() const;
  void SetHauteurEditeur(int v);

  TSVCustomBoiteDeDialogue* BoiteCourante() const { return boite_.get(); }
  TSVSkinCadreEditeur* Cadre() const { return cadre_; }
  // Shows the box modally: the chosen button's result, 0 without a box.
  std::int32_t Executer();
  bool HorsCadre = false;
  TSVModeEditeur ModeEditeur = SVMVisualisation;

 private:
  void VerifierType();
  void Memoriser(TSVTypeEditeur ancien);
  void AppliquerHeader();
  std::array<TEditeurPossible, 5> possibles_;
  TSVTypeEditeur type_ = SVAucun;
  QString titre_, contenu_;
  TEnTeteTexte entete_;
  bool avecEntete_ = false;
  std::unique_ptr<TSVCustomBoiteDeDialogue> boite_;
  TSVSkinCadreEditeur* cadre_ = nullptr;
  bool enCours_ = false;
};

// --- Help pages

// Reads a help description (our text form: "Propriete = valeur" lines of
// the editor's published properties, strings quoted with '' and #nnn
// character codes) into the editor. Anything else refuses the whole file:
// false with a message naming the file and the line.
bool LireDescriptionAide(const String& chemin, TSVTraductionEditeur& editeur, String& erreur);
// The folder of the help descriptions (next to the language module).
String& DossierAide();
// The title of a help page: its "Titre" line read with the quoting rules;
// empty when missing or continued on another line.
String TitreAideMFiche(const String& identifiant);
// Shows the help page of an identifier; a refused description is said in a
// message. The page's modal result; 0 when nothing was shown.
std::int32_t AfficherAideMFiche(const String& identifiant);

#pragma once
// The message boxes that show plain text: a frame with up to four text
// blocks (a message title, the message, a question title, the question),
// check boxes, radio buttons or buttons stacked under them, and one check
// box at the bottom, with a skinned vertical scroll bar when the text is
// taller than the box allows. Four boxes host it, one per message style;
// each offers the frame's texts and controls through ISVTextesMessage.
#include <QLabel>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui/skin/CaseACocher.h"
#include "ui/skin/ControlesPack.h"
#include "ui/skin/MessagesSkin.h"

class TSVbsSkinButton;

using TClicControleMessage = std::function<void(QWidget& controle)>;

class TFrameNCheckBox : public TSVFrame {
 public:
  explicit TFrameNCheckBox(QWidget* parent = nullptr);
  ~TFrameNCheckBox() override;

  enum TTexte { tTitreMessage, tMessage, tTitreQuestion, tMessageQuestion, tCheckBoxBas, kNombreTextes };
  const QString& Texte(TTexte t) const { return textes_[t]; }
  // Unchanged, nothing happens; otherwise stored, shown and laid out again.
  void SetTexte(TTexte t, const QString& v);
  int Largeur() const { return largeur_; }
  void SetLargeur(int v);
  int HauteurMin() const { return hauteurMin_; }
  void SetHauteurMin(int v);
  int HauteurMax() const { return hauteurMax_; }
  void SetHauteurMax(int v);

  TSVSkinCheckBox* AjouterCheckBox(const QString& legende, int niveau, const QString& nom, int position,
                                   bool coche, TClicControleMessage clic = {});
  TSVSkinRadioButton* AjouterRadioButton(const QString& legende, int niveau, const QString& nom, int position,
                                         bool coche, TClicControleMessage clic = {});
  TSVbsSkinButton* AjouterBouton(const QString& legende, const QString& nom, int position,
                                 TClicControleMessage clic = {});
  void SupprimerControle(const QString& nom);
  // The listed control of that name, or null.
  QWidget* Controle(const QString& nom) const;
  int NombreControles() const { return liste_ ? int(liste_->size()) : 0; }
  int NombreVisibles() const;
  // The name of the n-th visible control (from 1); empty past the count.
  QString NomVisible(int n) const;

  TSVbsSkinScrollBar* FScrollBar = nullptr;
  QWidget* FPanelMessages = nullptr;
  QLabel *FLabelTitreMessage = nullptr, *FLabelMessage = nullptr, *FLabelTitreQuestion = nullptr,
         *FLabelMessageQuestion = nullptr;
  QWidget* FPanelCheckBox = nullptr;
  TSVSkinCheckBox* FCheckBoxBas = nullptr;

  // Widths, texts and layout again.
  void Recalculer();

 private:
  void AjusterLargeurs();
  void AppliquerTextes();
  void EmpilerControles();
  void Disposer();
  void AjouterControle(QWidget* controle, int niveau, const QString& nom, int position);
  QLabel* Label(TTexte t) const;
  QString textes_[kNombreTextes];
  int largeur_ = 418, hauteurMin_ = 118, hauteurMax_ = 418;
  std::unique_ptr<std::vector<std::pair<QString, QWidget*>>> liste_;
};

// The texts and controls of a message box with check boxes.
class ISVTextesMessage {
 public:
  virtual ~ISVTextesMessage() = default;
  virtual QString GetMessage() const = 0;
  virtual QString GetMessageQuestion() const = 0;
  virtual QString GetTexteCheckBoxBas() const = 0;
  virtual QString GetTitreMessage() const = 0;
  virtual QString GetTitreQuestion() const = 0;
  virtual void SetMessage(const QString& v) = 0;
  virtual void SetMessageQuestion(const QString& v) = 0;
  virtual void SetTexteCheckBoxBas(const QString& v) = 0;
  virtual void SetTitreMessage(const QString& v) = 0;
  virtual void SetTitreQuestion(const QString& v) = 0;
  virtual bool GetCheckBoxBasCochee() const = 0;
  virtual void SetCheckBoxBasCochee(bool v) = 0;
  virtual bool GetCoche(const QString& nom) const = 0;
  virtual bool GetActif(const QString& nom) const = 0;
  virtual int GetGroupeIndex(const QString& nom) const = 0;
  virtual TClicControleMessage GetOnClick(const QString& nom) const = 0;
  virtual void SetCoche(const QString& nom, bool v) = 0;
  virtual void SetActif(const QString& nom, bool v) = 0;
  virtual void SetGroupeIndex(const QString& nom, int v) = 0;
  virtual void SetOnClick(const QString& nom, TClicControleMessage clic) = 0;
  virtual int NombreVisibles() const = 0;
  virtual QString NomVisible(int n) const = 0;
  virtual void SetHauteurMin(int v) = 0;
  virtual int GetHauteurMin() const = 0;
  virtual void SetHauteurMax(int v) = 0;
  virtual int GetHauteurMax() const = 0;
  virtual void SetLargeur(int v) = 0;
  virtual int GetLargeur() const = 0;
  virtual void AjouterCheckBox(const QString& legende, int niveau, const QString& nom, int position, bool coche,
                               TClicControleMessage clic) = 0;
  virtual void AjouterRadioButton(const QString& legende, int niveau, const QString& nom, int position,
                                  bool coche, TClicControleMessage clic) = 0;
  virtual void AjouterBouton(const QString& legende, const QString& nom, int position,
                             TClicControleMessage clic) = 0;
  virtual void SupprimerCheckBox(const QString& nom) = 0;
  virtual void SupprimerRadioButton(const QString& nom) = 0;
};

// Reaches the frame through its box: without a box, or with a frame of
// another class, readers answer empty and writers do nothing. Each change
// sizes the box to its frame again.
class TSVCustomNCheckBox : public ISVTextesMessage {
 public:
  explicit TSVCustomNCheckBox(TSVCustomBoiteDeDialogue* boite) : boite_(boite) {}
  QString GetMessage() const override { return Lire(TFrameNCheckBox::tMessage); }
  QString GetMessageQuestion() const override { return Lire(TFrameNCheckBox::tMessageQuestion); }
  QString GetTexteCheckBoxBas() const override { return Lire(TFrameNCheckBox::tCheckBoxBas); }
  QString GetTitreMessage() const override { return Lire(TFrameNCheckBox::tTitreMessage); }
  QString GetTitreQuestion() const override { return Lire(TFrameNCheckBox::tTitreQuestion); }
  void SetMessage(const QString& v) override { Ecrire(TFrameNCheckBox::tMessage, v); }
  void SetMessageQuestion(const QString& v) override { Ecrire(TFrameNCheckBox::tMessageQuestion, v); }
  void SetTexteCheckBoxBas(const QString& v) override { Ecrire(TFrameNCheckBox::tCheckBoxBas, v); }
  void SetTitreMessage(const QString& v) override { Ecrire(TFrameNCheckBox::tTitreMessage, v); }
  void SetTitreQuestion(const QString& v) override { Ecrire(TFrameNCheckBox::tTitreQuestion, v); }
  bool GetCheckBoxBasCochee() const override;
  void SetCheckBoxBasCochee(bool v) override;
  bool GetCoche(const QString& nom) const override;
  bool GetActif(const QString& nom) const override;
  int GetGroupeIndex(const QString& nom) const override;
  TClicControleMessage GetOnClick(const QString& nom) const override;
  void SetCoche(const QString& nom, bool v) override;
  void SetActif(const QString& nom, bool v) override;
  void SetGroupeIndex(const QString& nom, int v) override;
  void SetOnClick(const QString& nom, TClicControleMessage clic) override;
  int NombreVisibles() const override;
  QString NomVisible(int n) const override;
  void SetHauteurMin(int v) override;
  int GetHauteurMin() const override;
  void SetHauteurMax(int v) override;
  int GetHauteurMax() const override;
  void SetLargeur(int v) override;
  int GetLargeur() const override;
  void AjouterCheckBox(const QString& legende, int niveau, const QString& nom, int position, bool coche,
                       TClicControleMessage clic) override;
  void AjouterRadioButton(const QString& legende, int niveau, const QString& nom, int position, bool coche,
                          TClicControleMessage clic) override;
  void AjouterBouton(const QString& legende, const QString& nom, int position, TClicControleMessage clic) override;
  void SupprimerCheckBox(const QString& nom) override;
  void SupprimerRadioButton(const QString& nom) override { SupprimerCheckBox(nom); }

 private:
  TFrameNCheckBox* Cadre() const;
  QString Lire(TFrameNCheckBox::TTexte t) const;
  void Ecrire(TFrameNCheckBox::TTexte t, const QString& v);
  void Redimensionner();
  TSVCustomBoiteDeDialogue* boite_;
};

// A box that hosts the frame and offers its texts.
class TAvecTextesMessage {
 public:
  explicit TAvecTextesMessage(TSVCustomBoiteDeDialogue* boite) : textes_(boite) {}
  ISVTextesMessage& Textes() { return textes_; }
  TFabriqueCadre FabriqueCadreMessage() const { return FabriqueCadre<TFrameNCheckBox>(); }

 private:
  TSVCustomNCheckBox textes_;
};

class TSVSkinBoiteDeDialogueNCheckBox : public TSVCustomSkinBoiteDeDialogue, public TAvecTextesMessage {
 public:
  TSVSkinBoiteDeDialogueNCheckBox() : TAvecTextesMessage(this) {}
  void Construire(TSVBDBoutons boutons, const QString& legende, TSVbsSkinData* skin);
};

class TSVConfirmationNCheckBox : public TSVcustomConfirmation, public TAvecTextesMessage {
 public:
  TSVConfirmationNCheckBox() : TAvecTextesMessage(this) {}
  void Construire(TSVBDBoutons boutons = EnsembleBoutons({SVBYes, SVBNo}), TSVbsSkinData* skin = nullptr);
};

class TSVInformationNCheckBox : public TSVCustomInformation, public TAvecTextesMessage {
 public:
  TSVInformationNCheckBox() : TAvecTextesMessage(this) {}
  void Construire(TSVbsSkinData* skin = nullptr);
};

class TSVMrFicheNCheckBox : public TSVMrFiche, public TAvecTextesMessage {
 public:
  TSVMrFicheNCheckBox() : TAvecTextesMessage(this) {}
  void Construire(const QString& legende, TSVbsSkinData* skin = nullptr);
};

// Makes a box of class B (one of the four above, or a variant of one) and
// builds it with the arguments of its Construire.
template <class B, class... A>
std::unique_ptr<B> CreerBoiteMessage(A&&... arguments) {
  auto boite = std::make_unique<B>();
  boite->Construire(std::forward<A>(arguments)...);
  return boite;
}

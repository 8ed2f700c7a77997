#pragma once
// A question with a title, a text and up to ten check boxes or radio
// buttons under it, in one message box: the panel lays itself out for a
// width and a range of heights (with a scroll bar for a long text), and
// DemanderConfirmation shows it as the box's hosted control and hands the
// choices back when the user confirms.
#include <QLabel>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/rtl/Chaine.h"
#include "ui/kit/Cadre.h"
#include "ui/skin/CaseACocher.h"
#include "ui/skin/ControlesPack.h"

inline constexpr int kNombreChoix = 10;

struct TypeTexteEventCheckedPourCheckBox {
  QString Texte;
  std::function<void(TSVCustomCBRB& controle)> Click;  // may be empty
  bool Checked = false;
};
using TChoixMessage = std::array<TypeTexteEventCheckedPourCheckBox, kNombreChoix>;

class TFichePanelZYTMessage : public TSVFrame {
 public:
  explicit TFichePanelZYTMessage(QWidget* parent = nullptr);

  // Lays the panel out and answers its container.
  QWidget* CreerPanelZYTMessageAvecCheckBox(const QString& titre, const QString& texte, int largeur,
                                            int hauteurMin, int hauteurMax, bool choixEnBas, bool radio,
                                            int nombre, const TChoixMessage& choix);
  void InitialiserListeDeBoiteACoche(int largeur, int nombre, QWidget& panneau, const TChoixMessage& choix);
  void InitialiserListeDeRadioBouton(int largeur, int nombre, QWidget& panneau, const TChoixMessage& choix);

  QWidget* ConteneurPanel = nullptr;
  QWidget* PanelTexteEtScrollBar = nullptr;
  TSVbsSkinScrollBar* ScrollBarPanel = nullptr;
  QWidget* PanelTexte = nullptr;
  QLabel* Titre = nullptr;
  QLabel* TexteMessage = nullptr;
  QWidget* PanelCheckBoxEtRadioBouton = nullptr;
  // The choices' boxes and labels, by number - 1 (null when not made).
  std::array<TSVCustomCBRB*, kNombreChoix> Cases{};
  std::array<QLabel*, kNombreChoix> Libelles{};

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Remplir(int largeur, int nombre, QWidget& panneau, const TChoixMessage& choix, bool radio);
};

class TConfirmation : public TFichePanelZYTMessage {
 public:
  using TFichePanelZYTMessage::TFichePanelZYTMessage;
};

// The states of the choices of the question being asked (kept until the next).
std::array<bool, kNombreChoix>& ValeursConfirmation();

// A confirmation (Yes, No) or, with `information`, an information (OK),
// with two choices when asked: with values, the choices start as the
// values and the values take the choices when the user answers Yes (OK for
// an information); otherwise they stay. The modal result.
std::int32_t DemanderConfirmation(const String& texte, const String& libelle1, const String& libelle2,
                                  bool avecChoix, bool avecValeurs, bool radio, bool& valeur1, bool& valeur2,
                                  const String& titre, bool information = false);
std::int32_t InformerAvecChoix(const String& texte, const String& libelle1, const String& libelle2, bool avecChoix,
                               bool avecValeurs, bool radio, bool& valeur1, bool& valeur2, const String& titre);

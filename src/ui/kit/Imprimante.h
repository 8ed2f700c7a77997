#pragma once
// The kit's printer, one per process (Imprimante), over Qt's print support:
// the print system's queues, the default queue, the selected printer, its
// page size and resolution, its drawing surface, page and document ends.
// The context states (none, information, device) are state changes of one
// printer object. A PDF printer stands for a queue in tests and previews.
//
// TZytCanvasDestination hands drawing code one canvas: the printer's, or a
// preview picture sized like the printed page, with a zoom.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/rtl/Chaine.h"
#include "platform/rtl/Exceptions.h"

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

class EZytPrinter : public Exception {
 public:
  using Exception::Exception;
};

struct TZytPrinterDevice {
  String Driver, Device, Port;
  bool Drapeau = false;
};

// Where the printer finds the queues: the print system's by default; tests
// put a list of their own.
struct TSourceImprimantes {
  std::function<QStringList()> Files;
  std::function<QString()> FileParDefaut;
};
void DefinirSourceImprimantes(TSourceImprimantes source);

class TZytPrinter {
 public:
  enum class TEtatContexte { Aucun, Information, Contexte };
  TZytPrinter();
  ~TZytPrinter();

  // The queues, read on first request.
  const std::vector<TZytPrinterDevice>& Printers();
  // The selected queue; when none was chosen, the default one, which must be
  // in the list ("Aucune imprimante par défaut sélectionnée").
  int PrinterIndex();
  void SetPrinterIndex(int index);
  // Selects a queue by name (added when unknown, named "%s sur %s" with a
  // port); refused while printing.
  void SetPrinter(const String& device, const String& driver, const String& port);
  // A PDF printer writing to the file, at the resolution, for tests and
  // previews; refused while printing.
  void UtiliserImprimantePdf(const String& chemin, int resolution = 300);

  TEtatContexte EtatContexte() const { return etat_; }
  void SetEtatContexte(TEtatContexte etat);
  // Page size in device pixels at the printer's resolution.
  int PageWidth();
  int PageHeight();
  int Resolution();
  bool Paysage();
  void SetPaysage(bool paysage);

  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }
  int PageNumber() const { return pageNumber_; }
  // The drawing surface: only while printing ("L'imprimante n'imprime pas
  // pour l'instant").
  QPainter& Canvas();
  QPaintDevice* Peripherique();

  static void VerifierImpression(bool doitImprimer, bool imprime);

 private:
  QPrinter& Selectionnee();
  std::unique_ptr<std::vector<TZytPrinterDevice>> liste_;
  int index_ = -1;
  std::unique_ptr<QPrinter> imprimante_;
  std::unique_ptr<QPainter> peintre_;
  TEtatContexte etat_ = TEtatContexte::Aucun;
  bool printing_ = false, aborted_ = false;
  int pageNumber_ = 0;
};

// The process's printer, from the kit's start to its end.
TZytPrinter& Imprimante();
void DemarrerImprimante();
void TerminerImprimante();

class TZytCanvasDestination : public QObject {
 public:
  explicit TZytCanvasDestination(QObject* proprietaire = nullptr);

  bool SurImprimante() const { return surImprimante_; }
  void SetSurImprimante(bool v);
  bool SurEmail() const { return surEmail_; }
  void SetSurEmail(bool v);
  bool AvecZoom() const { return avecZoom_; }
  void SetAvecZoom(bool v);
  bool PleinePage() const { return pleinePage_; }
  void SetPleinePage(bool v);
  std::uint32_t Zoom() const { return zoom_; }
  void SetZoom(std::uint32_t v);

  // The preview picture and the widget that shows it (none by default).
  void AttacherApercu(QImage* image, QWidget* conteneur);
  // The current surface: the printer's, or the preview picture.
  QPaintDevice* Canvas() const { return canvas_; }
  // Printer pixels per preview pixel, in percent.
  int Echelle() const { return echelle_; }
  void Recalculer();

 private:
  bool surImprimante_ = false, surEmail_ = false, avecZoom_ = false, pleinePage_ = false;
  std::uint32_t zoom_ = 90;
  QPaintDevice* canvas_ = nullptr;
  QImage* apercu_ = nullptr;
  QPointer<QWidget> conteneur_;
  int echelle_ = 100;
};

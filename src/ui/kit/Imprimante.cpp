/*
 * Keeps one lazily built QPrinter behind a selected queue index, and sizes a preview picture from
 * its page. Choosing a queue drops the QPrinter; Selectionnee rebuilds it when a size, a
 * resolution or a document needs it. BeginDoc opens the painter that Canvas returns, and EndDoc or
 * Abort closes it; in between, changes of queue or orientation throw. TZytCanvasDestination reruns
 * Recalculer when a setting changes, and points its canvas at the printer or at the caller's
 * picture.
 */
#include "ui/kit/Imprimante.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <cmath>

#include "platform/rtl/Format.h"
#include "platform/ui/Polices.h"
#include "platform/ui/TexteQt.h"

namespace {

TSourceImprimantes& Source() {
  static TSourceImprimantes source;
  return source;
}

QStringList Files() {
  if (Source().Files) return Source().Files();
  return QPrinterInfo::availablePrinterNames();
}

QString FileParDefaut() {
  if (Source().FileParDefaut) return Source().FileParDefaut();
  return QPrinterInfo::defaultPrinterName();
}

std::unique_ptr<TZytPrinter>& Instance() {
  static std::unique_ptr<TZytPrinter> instance;
  return instance;
}

// Integer multiply-divide, rounded to the nearest.
int MulDiv(int a, int b, int c) {
  // A zero divisor gives -1 instead of a division by zero.
  if (c == 0) return -1;
  return int(std::lround(double(a) * double(b) / double(c)));
}

}  // namespace

void DefinirSourceImprimantes(TSourceImprimantes source) { Source() = std::move(source); }

TZytPrinter::TZytPrinter() = default;

TZytPrinter::~TZytPrinter() {
  if (printing_ && !aborted_) {
    // A document still open is ended here. Exceptions are swallowed because one leaving a
    // destructor would terminate the program.
    try {
      EndDoc();
    } catch (...) {
    }
  }
  peintre_.reset();
}

void TZytPrinter::VerifierImpression(bool doitImprimer, bool imprime) {
  if (doitImprimer && !imprime) throw EZytPrinter("L'imprimante n'imprime pas pour l'instant");
  if (!doitImprimer && imprime) throw EZytPrinter("Impression en cours");
}

const std::vector<TZytPrinterDevice>& TZytPrinter::Printers() {
  if (!liste_) {
    // The list is filled aside and stored once complete, so a source that throws leaves liste_
    // empty and the next call reads again. Once stored, the queues are not read again.
    auto liste = std::make_unique<std::vector<TZytPrinterDevice>>();
    for (const QString& nom : Files()) liste->push_back({String(), DepuisQString(nom), String()});
    liste_ = std::move(liste);
  }
  return *liste_;
}

int TZytPrinter::PrinterIndex() {
  // With no choice made, the default queue is looked up by exact name and selected through
  // SetPrinterIndex, so later calls return the index directly. An empty default name matches
  // nothing and leads to the exception.
  if (index_ < 0) {
    const String defaut = DepuisQString(FileParDefaut());
    const auto& liste = Printers();
    for (std::size_t i = 0; i < liste.size(); ++i)
      if (!defaut.empty() && liste[i].Device == defaut) {
        SetPrinterIndex(int(i));
        return index_;
      }
    throw EZytPrinter("Aucune imprimante par défaut sélectionnée"_cp);
  }
  return index_;
}

void TZytPrinter::SetPrinterIndex(int index) {
  VerifierImpression(false, printing_);
  if (index < 0 || index >= int(Printers().size())) throw EZytPrinter("Imprimante sélectionnée incorrecte"_cp);
  index_ = index;
  etat_ = TEtatContexte::Aucun;
  // The painter goes before the QPrinter it may be painting on. Selectionnee builds the new
  // queue's QPrinter on the next need.
  peintre_.reset();
  imprimante_.reset();
}

void TZytPrinter::SetPrinter(const String& device, const String& driver, const String& port) {
  VerifierImpression(false, printing_);
  // Entries read from the print system have an empty port, so they match on the device name alone;
  // an entry with a port must match on both.
  auto& liste = const_cast<std::vector<TZytPrinterDevice>&>(Printers());
  for (std::size_t i = 0; i < liste.size(); ++i)
    if (liste[i].Device == device && (liste[i].Port.empty() || liste[i].Port == port)) {
      SetPrinterIndex(int(i));
      return;
    }
  TZytPrinterDevice nouvelle{driver, port.empty() ? device : Format("%s sur %s", {device, port}), port};
  nouvelle.Device = device;
  liste.push_back(nouvelle);
  SetPrinterIndex(int(liste.size()) - 1);
}

void TZytPrinter::UtiliserImprimantePdf(const String& chemin, int resolution) {
  VerifierImpression(false, printing_);
  auto& liste = const_cast<std::vector<TZytPrinterDevice>&>(Printers());
  liste.push_back({"PDF", "PDF", chemin});
  index_ = int(liste.size()) - 1;
  peintre_.reset();
  // The QPrinter is built here rather than left to Selectionnee, which would open a queue by name.
  // Selecting an index afterwards discards it with its file name and resolution.
  imprimante_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  imprimante_->setOutputFormat(QPrinter::PdfFormat);
  imprimante_->setOutputFileName(QString::fromStdString(Cp1252VersUtf8(chemin)));
  imprimante_->setResolution(resolution);
  imprimante_->setPageSize(QPageSize(QPageSize::A4));
  imprimante_->setFullPage(true);
  imprimante_->setPageMargins(QMarginsF(0, 0, 0, 0));
  etat_ = TEtatContexte::Aucun;
}

QPrinter& TZytPrinter::Selectionnee() {
  if (!imprimante_) {
    const int index = PrinterIndex();
    imprimante_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    imprimante_->setPrinterName(VersQString(Printers()[std::size_t(index)].Device));
    if (!imprimante_->isValid()) {
      // An invalid printer is not kept, so the next call tries again instead of returning it.
      imprimante_.reset();
      throw EZytPrinter("Imprimante sélectionnée incorrecte"_cp);
    }
  }
  return *imprimante_;
}

void TZytPrinter::SetEtatContexte(TEtatContexte etat) {
  if (etat == TEtatContexte::Aucun) VerifierImpression(false, printing_);
  // Asking for information does not lower a device context already obtained. For the other states
  // Selectionnee runs before etat_ is stored, so an exception leaves the old state.
  if (etat == TEtatContexte::Information && etat_ == TEtatContexte::Contexte) return;
  if (etat != TEtatContexte::Aucun) Selectionnee();
  etat_ = etat;
}

int TZytPrinter::PageWidth() {
  SetEtatContexte(TEtatContexte::Information);
  QPrinter& p = Selectionnee();
  // The full rectangle is the whole sheet, margins included: A4 at 300 dots per inch is about 2480
  // pixels wide.
  return p.pageLayout().fullRectPixels(p.resolution()).width();
}

int TZytPrinter::PageHeight() {
  SetEtatContexte(TEtatContexte::Information);
  QPrinter& p = Selectionnee();
  return p.pageLayout().fullRectPixels(p.resolution()).height();
}

int TZytPrinter::Resolution() {
  SetEtatContexte(TEtatContexte::Information);
  return Selectionnee().resolution();
}

bool TZytPrinter::Paysage() { return Selectionnee().pageLayout().orientation() == QPageLayout::Landscape; }

void TZytPrinter::SetPaysage(bool paysage) {
  VerifierImpression(false, printing_);
  Selectionnee().setPageOrientation(paysage ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TZytPrinter::BeginDoc() {
  VerifierImpression(false, printing_);
  SetEtatContexte(TEtatContexte::Contexte);
  peintre_ = std::make_unique<QPainter>();
  // printing_ is set after begin succeeds, so a failed start leaves no document open and the
  // destructor has nothing to end.
  if (!peintre_->begin(&Selectionnee())) {
    peintre_.reset();
    throw EZytPrinter("Imprimante sélectionnée incorrecte"_cp);
  }
  printing_ = true;
  aborted_ = false;
  pageNumber_ = 1;
}

void TZytPrinter::NewPage() {
  VerifierImpression(true, printing_);
  Selectionnee().newPage();
  ++pageNumber_;
}

void TZytPrinter::EndDoc() {
  VerifierImpression(true, printing_);
  if (!aborted_ && peintre_) peintre_->end();
  peintre_.reset();
  printing_ = false;
  aborted_ = false;
  pageNumber_ = 0;
}

void TZytPrinter::Abort() {
  VerifierImpression(true, printing_);
  Selectionnee().abort();
  aborted_ = true;
  EndDoc();
}

QPainter& TZytPrinter::Canvas() {
  VerifierImpression(true, printing_);
  // peintre_ is set whenever printing_ is true: BeginDoc sets both, EndDoc clears both, and the
  // calls that drop the painter refuse to run while printing.
  return *peintre_;
}

QPaintDevice* TZytPrinter::Peripherique() { return imprimante_.get(); }

TZytPrinter& Imprimante() {
  // Created on demand, so a call before DemarrerImprimante or after TerminerImprimante still gets
  // a printer.
  if (!Instance()) Instance() = std::make_unique<TZytPrinter>();
  return *Instance();
}

void DemarrerImprimante() { Instance() = std::make_unique<TZytPrinter>(); }
void TerminerImprimante() { Instance().reset(); }

TZytCanvasDestination::TZytCanvasDestination(QObject* proprietaire) : QObject(proprietaire) {}

#define VR_SETTER(Nom, membre, Type)             \
  void TZytCanvasDestination::Set##Nom(Type v) { \
    if (v == membre) return;                     \
    membre = v;                                  \
    Recalculer();                                \
  }
VR_SETTER(SurImprimante, surImprimante_, bool)
VR_SETTER(SurEmail, surEmail_, bool)
VR_SETTER(AvecZoom, avecZoom_, bool)
VR_SETTER(PleinePage, pleinePage_, bool)
VR_SETTER(Zoom, zoom_, std::uint32_t)
#undef VR_SETTER

void TZytCanvasDestination::AttacherApercu(QImage* image, QWidget* conteneur) {
  // Both are borrowed. The picture must outlive its use here, while the QPointer to the widget
  // becomes null when the widget is destroyed.
  apercu_ = image;
  conteneur_ = conteneur;
  Recalculer();
}

void TZytCanvasDestination::Recalculer() {
  TZytPrinter& imprimante = Imprimante();
  // Nothing changes under a document being printed.
  if (imprimante.Printing()) return;
  if (surImprimante_) {
    canvas_ = imprimante.Peripherique();
    // No QPrinter exists until something needs one; asking for the information state makes
    // Selectionnee build it.
    if (!canvas_) {
      imprimante.SetEtatContexte(TZytPrinter::TEtatContexte::Information);
      canvas_ = imprimante.Peripherique();
    }
    echelle_ = 100;
    return;
  }
  if (!apercu_) return;
  canvas_ = apercu_;
  int largeur = apercu_->width(), hauteur = apercu_->height();
  if (conteneur_) {
    constexpr int kPointsEcran = 96;
    // The natural preview is 110 percent of screen size. At 300 dots per inch the scale is 300 *
    // 110 / 96 = 344, so a page 2480 pixels wide gives 2480 * 100 / 344 = 721.
    echelle_ = MulDiv(imprimante.Resolution(), 110, kPointsEcran);
    const int pageL = MulDiv(imprimante.PageWidth(), 100, echelle_);
    const int pageH = MulDiv(imprimante.PageHeight(), 100, echelle_);
    const int cl = conteneur_->width(), ch = conteneur_->height();
    if (avecZoom_) {
      largeur = MulDiv(pageL, int(zoom_), 100);
      hauteur = MulDiv(pageH, int(zoom_), 100);
    } else {
      // Both sides shrink by the same whole percentage, which keeps the page's proportions. A 721
      // by 1020 page in a container 500 wide gets 500 * 100 / 721 - 1 = 68 percent, so 490 by 694.
      auto reduire = [&](int pourcent) {
        largeur = MulDiv(largeur, pourcent, 100);
        hauteur = MulDiv(hauteur, pourcent, 100);
      };
      largeur = pageL;
      hauteur = pageH;
      const int barreH = MetriquesSysteme().HauteurBarreHorizontale;
      const int barreV = MetriquesSysteme().LargeurBarreVerticale;
      if (imprimante.Paysage()) {
        if (ch < pageH) reduire(ch * 100 / pageH - 1);
        if (pleinePage_) {
          if (cl < largeur) reduire(cl * 100 / largeur - 1);
        } else if (cl < largeur) {
          reduire((ch - barreH) * 100 / pageH - 1);
        }
      } else {
        if (cl < pageL) reduire(cl * 100 / pageL - 1);
        if (pleinePage_) {
          if (ch < hauteur) reduire(ch * 100 / hauteur - 1);
        } else if (ch < hauteur) {
          reduire((cl - barreV) * 100 / pageL - 1);
        }
      }
    }
    // The scale is taken again from the final width: 2480 * 100 / 490 = 506, or 5.06 printer
    // pixels per preview pixel.
    echelle_ = MulDiv(imprimante.PageWidth(), 100, largeur);
    // The new white page is assigned into the caller's QImage object, so canvas_ keeps pointing at
    // the right one.
    QImage taille(largeur, hauteur, QImage::Format_ARGB32);
    taille.fill(Qt::white);
    *apercu_ = taille;
  } else {
    echelle_ = 100;
    zoom_ = 100;
    if (apercu_->size() != QSize(largeur, hauteur)) *apercu_ = apercu_->scaled(largeur, hauteur);
  }
}

/*
 * Keeps a list of named screen makers and turns each screen into a PNG, either rendered directly
 * or grabbed from a real display. Screens must be registered before a rendering routine runs,
 * since both walk the list in registration order and build, draw and destroy one screen at a time.
 * Failures are gathered as lines of text and the walk goes on with the next screen. The direct
 * rendering also writes a text list, an HTML index and the widget classes seen for each picture.
 */
#include "platform/ui/Galerie.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cxxabi.h>

#include <cstdlib>
#include <set>
#include <typeinfo>

#include "platform/ui/ChampMotDePasse.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/DessinTexte.h"
#include "platform/ui/Images.h"
#include "platform/ui/Polices.h"
#include "platform/ui/ProtectionQt.h"
#include "platform/ui/Regions.h"
#include "platform/ui/RenduPng.h"
#include "platform/ui/TexteQt.h"

namespace {

// The list lives inside the function so that it exists from the first call, whatever the order in
// which static objects are initialised.
std::vector<TEcranGalerie>& Ecrans() {
  static std::vector<TEcranGalerie> ecrans;
  return ecrans;
}

// A rounded frameless window in the darkest reference tone, as the wait
// screens and boxes will be.
class TFormeArrondie : public QWidget {
 public:
  TFormeArrondie() {
    setWindowFlags(Qt::FramelessWindowHint);
    resize(200, 100);
    // The mask is computed for 200 x 100 and does not follow a later resize; change both together.
    setMask(RegionRectangleArrondi(0, 0, 200, 100, 32, 32));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    ProtegerQt([&] {
      QPainter p(this);
      p.fillRect(rect(), CouleurQt(0x0A6663));
      // Outlining the window's own mask keeps the border on the exact shape the window is cut to.
      EncadrerRegion(p, mask(), CouleurQt(0x000000), 2, 2);
      p.setPen(Qt::white);
      p.setFont(PoliceEcran("Arial", 9));
      DessinerTexte(p, rect(), VersQString("Veuillez patienter"), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    });
  }
};

// The text routine's flags side by side.
class TTextes : public QWidget {
 public:
  TTextes() { resize(360, 200); }

 protected:
  void paintEvent(QPaintEvent*) override {
    ProtegerQt([&] {
      QPainter p(this);
      p.fillRect(rect(), Qt::white);
      p.setFont(PoliceEcran("Arial", 9));
      p.setPen(Qt::black);
      // Each row pairs a rectangle with the flags it demonstrates. The widget is 360 x 200, so a
      // new row has to fit within that or enlarge it.
      const struct {
        QRect r;
        const char* texte;
        std::uint32_t formats;
      } cas[] = {
          {QRect(10, 10, 160, 40), "&Gauche, haut", DT_SINGLELINE},
          {QRect(190, 10, 160, 40), "Centre &vertical", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
          {QRect(10, 60, 160, 40), "A droite && sans &prefixe", DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX},
          {QRect(190, 60, 160, 80), "Un texte assez long pour aller a la ligne dans son cadre", DT_WORDBREAK},
          {QRect(10, 110, 160, 40), "Tab\tulation", DT_EXPANDTABS | DT_SINGLELINE},
      };
      for (const auto& c : cas) {
        p.setPen(QColor(0xC9, 0xCC, 0x66));
        // A one-pixel pen draws a rectangle one pixel wider and taller than its size. Taking one
        // off each side makes the frame of a 160 x 40 case cover exactly 160 x 40.
        p.drawRect(c.r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        DessinerTexte(p, c.r, QString::fromLatin1(c.texte), c.formats);
      }
    });
  }
};

// Lays pictures out six to a row, each above its caption. With `curseurs`, the name at position i
// must be that of cursor i + 1, because the cursor is fetched by position and the name serves as
// its caption.
std::unique_ptr<QWidget> Planche(const QStringList& noms, bool curseurs) {
  auto planche = std::make_unique<QWidget>();
  auto* grille = new QGridLayout(planche.get());
  int i = 0;
  for (const QString& nom : noms) {
    // Made without a parent: adding it to the grid hands it to the plate, which then deletes it.
    auto* image = new QLabel;
    QImage dessin = ChargerImage(DepuisQString(nom));
    // The pictures' fuchsia is their transparency.
    for (int y = 0; y < dessin.height(); ++y)
      for (int x = 0; x < dessin.width(); ++x)
        if ((dessin.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) dessin.setPixel(x, y, 0);
    // Cursors go through CurseurNomme so that the plate shows the pixmap the cursor really
    // carries.
    QPixmap pixmap = curseurs ? CurseurNomme(i + 1).pixmap() : QPixmap::fromImage(dessin);
    // Only wide pictures are shrunk, with their proportions kept: 320 x 100 becomes 160 x 50,
    // while 32 x 32 stays as it is.
    if (pixmap.width() > 160) pixmap = pixmap.scaledToWidth(160);
    image->setPixmap(pixmap);
    auto* legende = new QLabel(nom);
    legende->setFont(PoliceEcran("Arial", 7));
    // A picture and its caption take two grid rows. For i = 7 the picture lands in row 2, its
    // caption in row 3, both in column 1.
    grille->addWidget(image, (i / 6) * 2, i % 6);
    grille->addWidget(legende, (i / 6) * 2 + 1, i % 6);
    ++i;
  }
  planche->adjustSize();
  return planche;
}

}  // namespace

// Registering a known name replaces its maker and keeps its place in the list. Names stay unique,
// which matters because each one becomes a file name and a duplicate would overwrite the other's
// picture.
void EnregistrerEcran(const String& nom, TFabriqueEcran fabrique) {
  for (auto& e : Ecrans())
    if (e.Nom == nom) {
      e.Fabrique = std::move(fabrique);
      return;
    }
  Ecrans().push_back({nom, std::move(fabrique)});
}

// Do not register a screen while walking this reference: adding to the vector may move its
// elements.
const std::vector<TEcranGalerie>& EcransGalerie() { return Ecrans(); }

namespace {

// A screen's name reads "<layer>-<state>": the layer groups the index, the
// rest names the state shown.
struct TLigneGalerie {
  String Nom, Groupe, Etat;
  QSize Taille;
};

TLigneGalerie LigneGalerie(const String& nom, QSize taille) {
  // Only the first separator splits: "plateforme-mot-de-passe" gives the layer "plateforme" and
  // the state "mot-de-passe". A name without one is its own layer, with an empty state.
  const auto tiret = nom.find_first_of("-_");
  if (tiret == String::npos) return {nom, nom, "", taille};
  return {nom, nom.substr(0, tiret), nom.substr(tiret + 1), taille};
}

// Double quotes are escaped too, so the result also fits inside the src attribute.
QString Html(const String& texte) { return VersQString(texte).toHtmlEscaped(); }

// Paths are the bytes the program was given, as the pictures' own.
QString Chemin(const String& chemin) { return QString::fromUtf8(chemin.data(), qsizetype(chemin.size())); }

// A partial write counts as a failure, just as a file that cannot be opened does.
bool Ecrire(const String& chemin, const QByteArray& octets) {
  QFile fichier(Chemin(chemin));
  return fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) && fichier.write(octets) == octets.size();
}

// liste.txt: one line a picture (name, layer, state, size, tab-separated);
// index.html: every picture under its layer with the same words.
void EcrireIndex(const String& dossier, const std::vector<TLigneGalerie>& lignes, std::vector<String>& echecs) {
  QByteArray liste;
  QString html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Galerie des ecrans</title>"
                 "<style>body{font-family:sans-serif}figure{display:inline-block;margin:8px;vertical-align:top}"
                 "img{border:1px solid #ccc}</style></head><body>\n";
  String groupe;
  for (const auto& l : lignes) {
    const QString taille = QString("%1 x %2").arg(l.Taille.width()).arg(l.Taille.height());
    liste += VersQString(l.Nom + "\t" + l.Groupe + "\t" + l.Etat + "\t").toUtf8() + taille.toUtf8() + "\n";
    // A heading is written whenever the layer differs from the previous line's. Layers must
    // therefore be registered in one run; one that came back later would get a second heading.
    if (l.Groupe != groupe) {
      groupe = l.Groupe;
      html += "<h2>" + Html(groupe) + "</h2>\n";
    }
    html += "<figure><img src=\"" + Html(l.Nom) + ".png\"><figcaption>" + Html(l.Nom) + "<br>" + Html(l.Etat) +
            " &mdash; " + taille + "</figcaption></figure>\n";
  }
  html += "</body></html>\n";
  // The two files are tried separately, so a failure on one still leaves the other written.
  for (const auto& [nom, octets] : {std::pair<String, QByteArray>{"liste.txt", liste}, {"index.html", html.toUtf8()}})
    if (!Ecrire(dossier + "/" + nom, octets)) echecs.push_back(nom + " : impossible d'écrire"_cp);
}

String NomDeClasse(QWidget& w) {
  int statut = 0;
  const char* brut = typeid(w).name();
  // The demangled name is allocated with malloc, so it must be released with free rather than
  // delete. If demangling fails, the raw type name is used instead.
  std::unique_ptr<char, void (*)(void*)> nom(abi::__cxa_demangle(brut, nullptr, nullptr, &statut), std::free);
  return statut == 0 && nom ? String(nom.get()) : String(brut);
}

// Notes the class of every widget shown while a screen is made: a plate
// shows its windows one by one to draw them.
class TTemoinClasses : public QObject {
 public:
  std::set<String> Classes;

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    // The filter sees events for objects of all kinds, so the widget test has to come before the
    // cast.
    if (e->type() == QEvent::Show && objet->isWidgetType()) Classes.insert(NomDeClasse(*static_cast<QWidget*>(objet)));
    // False lets the event go on to its receiver; the filter only observes.
    return false;
  }
};

// A screen built by its maker, or none with the failure's line; `classes`
// gets the classes it shows, itself, every widget in it and every one shown
// while it was made: what tells that every window of the layers has a state
// in the gallery.
std::unique_ptr<QWidget> Construire(const TEcranGalerie& ecran, std::vector<String>& echecs,
                                    std::set<String>* classes = nullptr) {
  std::unique_ptr<QWidget> widget;
  TTemoinClasses temoin;
  // Installed on the application itself, the filter also catches windows that are shown and gone
  // before the maker returns. It is skipped when no class list is wanted.
  if (classes) QCoreApplication::instance()->installEventFilter(&temoin);
  const bool construit = ProtegerQt([&] { widget = ecran.Fabrique(); });
  if (classes) QCoreApplication::instance()->removeEventFilter(&temoin);
  // A maker that returns null without failing is reported the same way as one that fails.
  if (!construit || !widget) {
    echecs.push_back(ecran.Nom + " : construction impossible");
    return nullptr;
  }
  if (classes) {
    *classes = std::move(temoin.Classes);
    // The finished widget has usually not been shown yet, so it and its descendants at every depth
    // are added by hand. The set removes those already noted.
    classes->insert(NomDeClasse(*widget));
    for (QWidget* enfant : widget->findChildren<QWidget*>()) classes->insert(NomDeClasse(*enfant));
  }
  return widget;
}

}  // namespace

std::vector<String> RendreGalerie(const String& dossier) {
  std::vector<String> echecs;
  std::vector<TLigneGalerie> lignes;
  QByteArray classes;
  QDir().mkpath(Chemin(dossier));
  for (const auto& ecran : Ecrans()) {
    std::set<String> montrees;
    const auto widget = Construire(ecran, echecs, &montrees);
    if (!widget) continue;
    const String erreur = EnregistrerPng(*widget, dossier + "/" + ecran.Nom + ".png");
    if (!erreur.empty()) {
      echecs.push_back(ecran.Nom + " : " + erreur);
      continue;
    }
    // Reached only once the PNG is written, so the index never points to a picture that failed.
    lignes.push_back(LigneGalerie(ecran.Nom, widget->size()));
    String ligne = ecran.Nom + "\t";
    for (const String& c : montrees) ligne += c + " ";
    classes += VersQString(ligne).trimmed().toUtf8() + "\n";
  }
  // Written even when some screens failed, with the lines of those that succeeded.
  EcrireIndex(dossier, lignes, echecs);
  if (!Ecrire(dossier + "/classes.txt", classes)) echecs.push_back("classes.txt : impossible d'écrire"_cp);
  return echecs;
}

std::vector<String> CapturerGalerieReelle(const String& dossier) {
  std::vector<String> echecs;
  QScreen* ecran = QGuiApplication::primaryScreen();
  // Without a screen nothing can be grabbed, so this single line is the whole answer.
  if (!ecran) return {"aucun écran"_cp};
  QDir().mkpath(Chemin(dossier));
  for (const auto& e : Ecrans()) {
    const auto widget = Construire(e, echecs);
    if (!widget) continue;
    // Each screen alone at the top-left corner, as the X server shows it
    // with its shape; the grab is the whole screen, so that what the shape
    // lets through (the black root) shows too.
    widget->move(0, 0);
    widget->show();
    // Events are processed for 300 ms so that the window can be mapped, shaped and painted before
    // the grab. It is a fixed delay, not a confirmation that painting is over.
    QElapsedTimer attente;
    attente.start();
    while (attente.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!ecran->grabWindow(0).save(Chemin(dossier + "/" + e.Nom + ".png"), "PNG"))
      echecs.push_back(e.Nom + " : impossible d'écrire"_cp);
    // Hidden before the next screen is built, so that it does not appear in the next grab.
    widget->hide();
  }
  return echecs;
}

// The order of these calls is the order of the pictures in the index, and the shared prefix puts
// them all under "plateforme".
void EnregistrerEcransPlateformeUi() {
  EnregistrerEcran("plateforme-forme-arrondie", [] { return std::make_unique<TFormeArrondie>(); });
  EnregistrerEcran("plateforme-textes", [] { return std::make_unique<TTextes>(); });
  EnregistrerEcran("plateforme-mot-de-passe", [] {
    auto forme = std::make_unique<QWidget>();
    auto* grille = new QGridLayout(forme.get());
    grille->addWidget(new QLabel("Mot de passe :"), 0, 0);
    auto* champ = new TChampMotDePasse;
    champ->setText("secret");
    grille->addWidget(champ, 0, 1);
    forme->resize(260, 50);
    return forme;
  });
  EnregistrerEcran("plateforme-images", [] { return Planche(NomsImages(), false); });
  EnregistrerEcran("plateforme-curseurs", [] {
    QStringList noms;
    // Names are added from number 1 upwards, which gives Planche the match it needs between
    // position and cursor number.
    for (int n = 1; n <= kNombreCurseursNommes; ++n) noms << NomCurseur(n);
    return Planche(noms, true);
  });
}

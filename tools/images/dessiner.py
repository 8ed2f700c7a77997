#!/usr/bin/env python3
"""Draws the project's own pictures and cursors into data/images and
data/curseurs: flat pictograms in the seven tones of the reference colour set
(set 3), white, black and the transparent fuchsia, so that recolouring maps
them exactly. Deterministic: running it again gives the same bytes.

    tools/images/dessiner.py            writes every file
"""
import os
import struct
import zlib

RACINE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Set 3, lightest to darkest, as RGB.
TONS = [(0xFE, 0xFF, 0xE5), (0xF1, 0xF2, 0xC2), (0xD6, 0xD9, 0x8D), (0xC9, 0xCC, 0x66),
        (0xAF, 0xB3, 0x3E), (0x89, 0x8C, 0x1C), (0x63, 0x66, 0x0A)]
BLANC, NOIR, FUCHSIA = (255, 255, 255), (0, 0, 0), (255, 0, 255)


class Image:
    def __init__(self, l, h, fond=FUCHSIA):
        self.l, self.h = l, h
        self.p = [[fond] * l for _ in range(h)]

    def point(self, x, y, c):
        if 0 <= x < self.l and 0 <= y < self.h:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.point(x, y, c)

    def cadre(self, x0, y0, x1, y1, c):
        for x in range(x0, x1):
            self.point(x, y0, c)
            self.point(x, y1 - 1, c)
        for y in range(y0, y1):
            self.point(x0, y, c)
            self.point(x1 - 1, y, c)

    def disque(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.l):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.point(x, y, c)

    def ligne(self, x0, y0, x1, y1, c, e=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            self.rect(x - e // 2, y - e // 2, x - e // 2 + e, y - e // 2 + e, c)

    def coller(self, autre, dx, dy):
        for y in range(autre.h):
            for x in range(autre.l):
                self.point(dx + x, dy + y, autre.p[y][x])

    def png(self):
        brut = b"".join(b"\x00" + bytes(v for px in ligne for v in px) for ligne in self.p)
        def bloc(t, d):
            return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + bloc(b"IHDR", struct.pack(">IIBBBBB", self.l, self.h, 8, 2, 0, 0, 0)) +
                bloc(b"IDAT", zlib.compress(brut, 9)) + bloc(b"IEND", b""))


def tuile(l=16, h=16, fond=4):
    im = Image(l, h)
    im.rect(1, 1, l - 1, h - 1, TONS[fond])
    im.cadre(0, 0, l, h, TONS[6])
    return im


def coche(l=16, h=16, c=TONS[5]):
    im = Image(l, h)
    im.ligne(3, h // 2, l // 2 - 1, h - 4, c, 2)
    im.ligne(l // 2 - 1, h - 4, l - 3, 3, c, 2)
    return im


def verrou(c=TONS[5], ouvert=False):
    im = Image(16, 16)
    im.rect(3, 7, 13, 15, c)
    im.cadre(5, 2, 11, 9, c)
    im.cadre(6, 3, 10, 8, c)
    if ouvert:
        im.rect(9, 5, 12, 8, FUCHSIA)
    im.rect(7, 10, 9, 13, BLANC)
    return im


def barres(n):
    im = Image(16, 16)
    for i in range(n):
        im.rect(2 + i * 3, 14 - (i + 1) * 3, 4 + i * 3, 14, TONS[min(6, 2 + i)])
    im.rect(1, 14, 15, 15, TONS[6])
    return im


def calendrier(fond):
    im = tuile(16, 16, 1)
    im.rect(1, 1, 15, 4, TONS[fond])
    for x in (5, 9):
        im.ligne(x, 5, x, 14, TONS[3])
    for y in (8, 11):
        im.ligne(2, y, 13, y, TONS[3])
    return im


def personne(l=18, h=18, habit=TONS[4]):
    im = Image(l, h)
    im.disque(l / 2, 5, 3.2, TONS[2])
    im.rect(l // 2 - 5, 9, l // 2 + 5, h - 1, habit)
    return im


def personne_claire(l=16, h=16, habit=TONS[1]):
    """A person in light tones outlined in the darkest one."""
    im = Image(l, h)
    im.disque(l / 2, 5, 4.2, TONS[6])
    im.disque(l / 2, 5, 3.2, TONS[0])
    im.rect(l // 2 - 6, 9, l // 2 + 6, h, TONS[6])
    im.rect(l // 2 - 5, 10, l // 2 + 5, h - 1, habit)
    return im


def fiche(habit, carte, trait, dx=0, dy=0):
    """A person holding a card: one face of the card button."""
    im = Image(18, 18)
    im.coller(personne(18, 18, habit), dx, dy)
    im.rect(10 + dx, 8 + dy, 17 + dx, 17 + dy, carte)
    im.cadre(10 + dx, 8 + dy, 17 + dx, 17 + dy, trait)
    for y in (11, 13, 15):
        im.ligne(12 + dx, y + dy, 15 + dx, y + dy, trait)
    return im


def monsieur_fiche():
    faces = [fiche(TONS[4], BLANC, TONS[6]), fiche(TONS[1], BLANC, TONS[2]), fiche(TONS[4], BLANC, TONS[6], 1, 1),
             fiche(TONS[5], TONS[0], TONS[6]), fiche(TONS[3], BLANC, TONS[5])]
    im = Image(90, 18)
    for i, face in enumerate(faces):
        im.coller(face, 18 * i, 0)
    return im


def fleche_curseur(badge=None):
    im = Image(32, 32)
    pointes = [(0, 0), (0, 16), (4, 12), (7, 19), (9, 18), (6, 11), (11, 11)]
    for y in range(20):
        for x in range(12):
            # inside the arrow polygon by the even-odd rule
            dedans = False
            for i in range(len(pointes)):
                (xa, ya), (xb, yb) = pointes[i], pointes[(i + 1) % len(pointes)]
                if (ya > y + 0.5) != (yb > y + 0.5) and x + 0.5 < xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya):
                    dedans = not dedans
            if dedans:
                im.point(x, y, BLANC)
    for i in range(len(pointes)):
        (xa, ya), (xb, yb) = pointes[i], pointes[(i + 1) % len(pointes)]
        im.ligne(xa, ya, xb, yb, NOIR)
    if badge:
        badge(im)
    return im


def motif(l, h, n):
    im = tuile(l, h, 1 + n % 4)
    im.disque(l / 2, h / 2, min(l, h) / 4, TONS[6 - n % 3])
    return im


def grande_icone(fond, dessin):
    im = Image(50, 70)
    im.disque(25, 35, 22, TONS[fond])
    dessin(im)
    return im


IMAGES = {
    # The message forms' pictures (information, confirmation, help) and the
    # wait form's, which the kit's forms take by these names.
    "ImageInformationND": lambda: grande_icone(4, lambda im: (im.rect(23, 30, 28, 50, BLANC), im.rect(23, 20, 28, 26, BLANC))),
    "ImageConfirmationND": lambda: grande_icone(5, lambda im: (im.ligne(17, 25, 25, 18, BLANC, 4), im.ligne(25, 18, 33, 25, BLANC, 4), im.ligne(33, 25, 25, 36, BLANC, 4), im.rect(23, 44, 28, 50, BLANC))),
    "ImageAideND": lambda: grande_icone(3, lambda im: (im.disque(25, 26, 5, BLANC), im.rect(23, 33, 28, 50, BLANC))),
    "ImagePatienter": lambda: (lambda im: ([im.disque(84 + 60 * c, 84 + 60 * s_, 12, TONS[1 + k % 6]) for k, (c, s_) in enumerate([(1, 0), (0.7, 0.7), (0, 1), (-0.7, 0.7), (-1, 0), (-0.7, -0.7), (0, -1), (0.7, -0.7)])], im)[-1])(Image(168, 168)),
    "PATIENCE2": lambda: motif(32, 32, 1),
    "CREATIONGAUCHE": lambda: (lambda im: (im.ligne(10, 3, 4, 8, TONS[6], 2), im.ligne(4, 8, 10, 13, TONS[6], 2), im)[-1])(Image(16, 16)),
    "CREATIONDROITE": lambda: (lambda im: (im.ligne(5, 3, 11, 8, TONS[6], 2), im.ligne(11, 8, 5, 13, TONS[6], 2), im)[-1])(Image(16, 16)),
    "CREATIONPLUS": lambda: (lambda im: (im.rect(7, 3, 9, 13, TONS[6]), im.rect(3, 7, 13, 9, TONS[6]), im)[-1])(Image(16, 16)),
    "+AjoutItem": lambda: (lambda im: (im.rect(0, 0, 12, 12, TONS[1]), im.cadre(0, 0, 12, 12, TONS[5]),
                                       im.rect(5, 2, 7, 10, TONS[6]), im.rect(2, 5, 10, 7, TONS[6]), im)[-1])(Image(12, 12)),
    "CURSEURTRI1": lambda: (lambda im: (im.ligne(2, 5, 5, 2, TONS[6]), im.ligne(5, 2, 8, 5, TONS[6]), im)[-1])(Image(10, 8)),
    "CURSEURTRI2": lambda: (lambda im: (im.ligne(2, 2, 5, 5, TONS[6]), im.ligne(5, 5, 8, 2, TONS[6]), im)[-1])(Image(10, 8)),
    "TriCurseur": lambda: (lambda im: (im.ligne(2, 6, 5, 2, TONS[6]), im.ligne(5, 2, 8, 6, TONS[6]), im)[-1])(Image(10, 8)),
    "ImageJaugeInfinie": lambda: (lambda im: ([im.rect(x, 2, x + 6, 14, TONS[2 + (x // 8) % 5]) for x in range(0, 96, 8)], im)[-1])(Image(96, 16)),
    "LogoSorvaneFairePatienter": lambda: motif(200, 60, 2),
    "APropos_VRServeur": lambda: motif(340, 120, 3),
    "AccueilVRServeur": lambda: motif(320, 240, 4),
    "IconeVRServeur": lambda: motif(32, 32, 5),
    # The flat button's strip of five faces, 18 x 18 each: normal, disabled,
    # pressed, down, hot; the message boxes take face 3 as their mascot.
    "MonsieurFiche": lambda: monsieur_fiche(),
    "CroixPourFermetureFenetre": lambda: (lambda im: (im.ligne(4, 4, 13, 13, TONS[6], 2), im.ligne(13, 4, 4, 13, TONS[6], 2), im)[-1])(Image(18, 18)),
    "OutilsPourBandeauTitre": lambda: (lambda im: (im.disque(9, 9, 6, TONS[5]), im.disque(9, 9, 2.5, FUCHSIA), im)[-1])(Image(18, 18)),
    "AfficherCoursSelection": lambda: (lambda im: (im.cadre(3, 3, 15, 15, TONS[6]), im.rect(6, 6, 12, 12, TONS[6]), im)[-1])(Image(18, 18)),
    "AfficherCoursTous": lambda: (lambda im: ([im.rect(3 + 5 * (i % 3), 3 + 5 * (i // 3), 6 + 5 * (i % 3), 6 + 5 * (i // 3), TONS[6]) for i in range(9)], im)[-1])(Image(18, 18)),
    "MessageInformationIcone": lambda: (lambda im: (im.disque(12, 12, 11, TONS[4]), im.rect(11, 10, 13, 19, BLANC), im.rect(11, 5, 13, 8, BLANC), im)[-1])(Image(24, 24)),
    "MessageConfirmationIcone": lambda: (lambda im: (im.disque(12, 12, 11, TONS[5]), im.ligne(8, 8, 12, 5, BLANC, 2), im.ligne(12, 5, 16, 8, BLANC, 2), im.ligne(16, 8, 12, 13, BLANC, 2), im.rect(11, 16, 13, 19, BLANC), im)[-1])(Image(24, 24)),
    "ClefPourListe": lambda: (lambda im: (im.disque(5, 8, 3.5, TONS[5]), im.disque(5, 8, 1.2, FUCHSIA), im.rect(8, 7, 15, 9, TONS[5]), im.rect(12, 9, 14, 12, TONS[5]), im)[-1])(Image(16, 16)),
    "DeployerPourListe": lambda: (lambda im: (im.cadre(3, 3, 13, 13, TONS[6]), im.rect(5, 7, 11, 9, TONS[6]), im.rect(7, 5, 9, 11, TONS[6]), im)[-1])(Image(16, 16)),
    "BtnListeVide": lambda: (lambda im: (im.cadre(2, 2, 14, 14, TONS[4]), im)[-1])(Image(16, 16)),
    "CumulSans": lambda: barres(0),
    "CumulLight": lambda: barres(1),
    "CumulClair": lambda: barres(2),
    "CumulMoyen": lambda: barres(3),
    "CumulFonce": lambda: barres(4),
    "CumulSombre": lambda: barres(4),
    "COCHEVERTE": lambda: coche(c=TONS[5]),
    "CocheGrise": lambda: coche(c=TONS[2]),
    "VERROUROUGE": lambda: verrou(TONS[6]),
    "VerrouillerApplication": lambda: verrou(TONS[5]),
    "VerrouillerApplicationDeverrouiller": lambda: verrou(TONS[5], ouvert=True),
    "PlanningPublie": lambda: calendrier(6),
    "PlanningCharge": lambda: calendrier(4),
    "PlanningNonCharge": lambda: calendrier(2),
    "IdentificationApplicationNet": lambda: (lambda im: (im.disque(8, 8, 7, TONS[4]), im.ligne(1, 8, 15, 8, BLANC), im.ligne(8, 1, 8, 15, BLANC), im)[-1])(Image(16, 16)),
    "IdentificationApplicationServiceWeb": lambda: (lambda im: (im.disque(8, 8, 7, TONS[6]), im.ligne(1, 8, 15, 8, BLANC), im)[-1])(Image(16, 16)),
    "IdentificationApplicationClient": lambda: (lambda im: (im.rect(1, 2, 15, 11, TONS[5]), im.rect(3, 4, 13, 9, BLANC), im.rect(5, 12, 11, 14, TONS[5]), im)[-1])(Image(16, 16)),
    "Btn3Points": lambda: (lambda im: ([im.rect(3 + 4 * i, 7, 5 + 4 * i, 9, TONS[6]) for i in range(3)], im)[-1])(Image(16, 16)),
    "RetaillageFenetre": lambda: (lambda im: ([im.ligne(16 - k, 16, 16, 16 - k, TONS[5]) for k in (4, 8, 12)], im)[-1])(Image(17, 17)),
    # The displays' pictures stand on their tab, in the tab's own tone 5,
    # and on the current display's light button: light shapes outlined in
    # the darkest tone show on both.
    "AffichageListe": lambda: (lambda im: ([(im.rect(1, 2 + 4 * i, 15, 6 + 4 * i, TONS[6]), im.rect(2, 3 + 4 * i, 14, 5 + 4 * i, TONS[1])) for i in range(3)], im)[-1])(Image(16, 16)),
    "AffichageProfilAutorisation": lambda: personne_claire(16, 16),
    "AffichageAffectation": lambda: (lambda im: (im.coller(personne_claire(10, 16, TONS[0]), 0, 0), im.coller(personne_claire(10, 16, TONS[2]), 6, 0), im)[-1])(Image(16, 16)),
    "RechercheFichierBase": lambda: (lambda im: (im.rect(3, 1, 12, 14, BLANC), im.cadre(3, 1, 12, 14, TONS[6]), im.rect(5, 5, 10, 6, TONS[5]), im.rect(5, 8, 10, 9, TONS[5]), im.rect(5, 11, 10, 12, TONS[5]), im)[-1])(Image(16, 16)),
    "RechercheFichierAutre": lambda: (lambda im: (im.rect(3, 1, 12, 14, BLANC), im.cadre(3, 1, 12, 14, TONS[2]), im)[-1])(Image(16, 16)),
    "AffichageParametres": lambda: (lambda im: (im.disque(8, 8, 7, TONS[6]), im.disque(8, 8, 6, TONS[1]), im.disque(8, 8, 3.5, TONS[6]), im.disque(8, 8, 2.5, FUCHSIA), im)[-1])(Image(16, 16)),
}

COULEURS_PINCEAU = {"": TONS[5], "Bleu": (0, 0, 255), "Magenta": (255, 0, 255), "Violet": (128, 0, 128),
                    "BleuClair": (128, 128, 255), "Orange": (255, 128, 0), "Rouge": (255, 0, 0), "Vert": (0, 160, 0)}


def pinceau(c):
    def f(im):
        im.rect(17, 17, 29, 29, BLANC)
        im.cadre(16, 16, 30, 30, NOIR)
        # fuchsia is the cursor's transparency: the magenta brush is drawn a hair off it
        im.rect(18, 18, 28, 28, (254, 0, 254) if c == FUCHSIA else c)
    return f


def badge(dessin):
    def f(im):
        im.rect(17, 17, 29, 29, BLANC)
        im.cadre(16, 16, 30, 30, NOIR)
        dessin(im)
    return f


CURSEURS = {
    "CurseurDoubleClic": badge(lambda im: (im.disque(21, 23, 3, NOIR), im.disque(25, 23, 3, NOIR))),
    "CurseurClicDroit": badge(lambda im: im.rect(23, 18, 28, 24, NOIR)),
    "CurseurFlecheAvecPoigneeVersLeBas": badge(lambda im: (im.ligne(23, 18, 23, 28, NOIR), im.ligne(19, 24, 23, 28, NOIR), im.ligne(27, 24, 23, 28, NOIR))),
    "CurseurFlecheAvecPoigneeVersLeHaut": badge(lambda im: (im.ligne(23, 18, 23, 28, NOIR), im.ligne(19, 22, 23, 18, NOIR), im.ligne(27, 22, 23, 18, NOIR))),
    "CurseurFlecheAvecPoigneeDoubleVerticale": badge(lambda im: (im.ligne(23, 18, 23, 28, NOIR), im.ligne(19, 22, 23, 18, NOIR), im.ligne(19, 24, 23, 28, NOIR))),
    "CurseurFlecheAvecPoigneeVersLaDroite": badge(lambda im: (im.ligne(18, 23, 28, 23, NOIR), im.ligne(24, 19, 28, 23, NOIR), im.ligne(24, 27, 28, 23, NOIR))),
    "CurseurFlecheAvecPoigneeVersLaGauche": badge(lambda im: (im.ligne(18, 23, 28, 23, NOIR), im.ligne(22, 19, 18, 23, NOIR), im.ligne(22, 27, 18, 23, NOIR))),
    "CurseurFlecheAvecPoigneeDoubleHorizontale": badge(lambda im: (im.ligne(18, 23, 28, 23, NOIR), im.ligne(22, 19, 18, 23, NOIR), im.ligne(24, 19, 28, 23, NOIR))),
    "CurDeplacerFichier": badge(lambda im: im.rect(19, 19, 27, 27, TONS[4])),
    "CurRangerFichier": badge(lambda im: (im.rect(19, 22, 27, 27, TONS[5]), im.rect(19, 19, 23, 22, TONS[5]))),
    "CurDetruireFichier": badge(lambda im: (im.ligne(19, 19, 27, 27, NOIR, 2), im.ligne(27, 19, 19, 27, NOIR, 2))),
    "CurseurAbsence": badge(lambda im: im.rect(19, 22, 28, 25, TONS[6])),
    "CurseurRetard": badge(lambda im: (im.disque(23, 23, 5, TONS[4]), im.ligne(23, 23, 23, 19, NOIR), im.ligne(23, 23, 26, 23, NOIR))),
    "CurseurEclusion": badge(lambda im: (im.ligne(18, 27, 28, 27, NOIR), im.ligne(18, 23, 28, 23, TONS[5]), im.ligne(18, 19, 28, 19, NOIR))),
    "CurseurSensInterdit": badge(lambda im: (im.disque(23, 23, 6, (255, 0, 0)), im.rect(19, 22, 28, 25, BLANC))),
    "CurseurCliclong": badge(lambda im: (im.rect(20, 18, 27, 26, NOIR), im.ligne(19, 28, 28, 28, NOIR))),
    "CurseurMainOuverte": badge(lambda im: ([im.rect(19 + 2 * i, 18, 20 + 2 * i, 24, NOIR) for i in range(4)], im.rect(19, 24, 27, 28, NOIR))),
    "CurseurCreationCours": badge(lambda im: (im.rect(22, 18, 25, 29, TONS[6]), im.rect(18, 22, 29, 25, TONS[6]))),
    "CurseurInfirmerie": badge(lambda im: (im.rect(22, 18, 25, 29, (255, 0, 0)), im.rect(18, 22, 29, 25, (255, 0, 0)))),
    "CurseurClic": badge(lambda im: im.disque(23, 23, 3, NOIR)),
}
for suffixe, couleur in COULEURS_PINCEAU.items():
    CURSEURS["CurseurPinceau" + suffixe] = pinceau(couleur)


def ecrire(dossier, nom, image):
    chemin = os.path.join(RACINE, "data", dossier, nom + ".png")
    os.makedirs(os.path.dirname(chemin), exist_ok=True)
    with open(chemin, "wb") as f:
        f.write(image.png())


if __name__ == "__main__":
    for nom, dessin in IMAGES.items():
        ecrire("images", nom, dessin())
    for nom, badge_ in CURSEURS.items():
        ecrire("curseurs", nom, fleche_curseur(badge_))
    print(len(IMAGES), "images,", len(CURSEURS), "curseurs")

#!/usr/bin/python3
"""Reads one received mail with Python's email package, as an independent
reader of what the server wrote.

Usage: lire_courriel.py FICHIER.eml DOSSIER

Prints one line per header of the mail, "H <name>: <value decoded>", then
one line per leaf part, "P <content type> <filename or ->", and writes the
payload of each attachment, decoded, to DOSSIER/<filename> and the HTML
part to DOSSIER/corps.html. Exits in failure when the mail has defects.
"""
import email
import email.header
import email.policy
import os
import sys

fichier, dossier = sys.argv[1], sys.argv[2]
with open(fichier, "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
for nom, valeur in message.items():
    print("H %s: %s" % (nom, str(valeur).replace("\n", " ")))
defauts = list(message.defects)
for partie in message.walk():
    defauts += partie.defects
    if partie.is_multipart():
        continue
    nom = partie.get_filename()
    print("P %s %s" % (partie.get_content_type(), nom or "-"))
    charge = partie.get_payload(decode=True)
    cible = os.path.join(dossier, nom) if nom else os.path.join(dossier, "corps.html")
    with open(cible, "wb") as f:
        f.write(charge)
if defauts:
    print("DEFAUTS %r" % defauts)
    sys.exit(1)

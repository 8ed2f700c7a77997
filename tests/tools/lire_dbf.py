#!/usr/bin/env python3
"""Reads a dBase file with dbfread (character fields in code page 850) and
prints what it holds, one line each, in UTF-8:
  ENTETE <records> <header length> <record length>
  CHAMP <name> <type> <length> <decimals>
  ENREG <value>|<value>|...     (None for a blank number or date)
"""
import sys

import dbfread

table = dbfread.DBF(sys.argv[1], encoding="cp850", char_decode_errors="strict", load=True)
print("ENTETE", table.header.numrecords, table.header.headerlen, table.header.recordlen)
for champ in table.fields:
    print("CHAMP", champ.name, champ.type, champ.length, champ.decimal_count)
for enregistrement in table.records:
    valeurs = []
    for valeur in enregistrement.values():
        if hasattr(valeur, "strftime"):
            valeur = valeur.strftime("%Y%m%d")
        valeurs.append(str(valeur))
    sys.stdout.buffer.write(("ENREG " + "|".join(valeurs) + "\n").encode("utf-8"))

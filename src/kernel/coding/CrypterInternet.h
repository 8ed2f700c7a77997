#pragma once
// Hexadecimal forms, MD5 digests and the Internet coding of the secrets the
// server keeps outside the users base (service account, mail password): the
// text wrapped with an MD5 check, then 100 rounds of AES-128 under a chain of
// keys derived from the key setting, written in hexadecimal.
#include <cstdint>

#include "platform/rtl/Chaine.h"

String OctetEnHexa(std::uint8_t octet);
String ChaineEnHexa(const String& texte);
// Raises EConvertError on a pair that is not hexadecimal; a last lone digit is ignored.
String HexaEnChaine(const String& texte);
// Upper-case digits only; anything else, or a value past 64 bits, raises EConvertError.
std::uint64_t HexaEnEntier(const String& texte);
bool EstHexa(const String& texte);
String Md5EnHexa(const String& texte);

// The check and length put around a text before its rounds, and their removal;
// a text that does not check gives the empty text.
String Emballer(const String& texte, const String& cle);
String Deballer(const String& texte, const String& cle);

// True: the coded text of a clear one; False: the clear text of a coded one,
// empty for a damaged or foreign text.
String CrypterInternet(const String& texte, bool coder);

#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the mail tests (Debian's aiosmtpd).

Usage: serveur_smtp.py DOSSIER [--tls CERT KEY] [--implicite] [--adresse A] [--port P] [--refuser ADRESSE]...
       [--compte NOM MOTDEPASSE] [--refuser-expediteur ADRESSE] [--refuser RSET|QUIT]...
       [--lent SECONDES]

Writes every command verb it receives, one per line, to DOSSIER/commandes,
and each message it accepts as DOSSIER/N.eml with its envelope in
DOSSIER/N.env (first line the sender, then one recipient per line).
A recipient named with --refuser is answered 550, and so is the sender
named with --refuser-expediteur; "--refuser RSET" or "--refuser QUIT"
answers that command 550 (the client closes after QUIT anyway). --lent delays the answer
to the end of each message. With --tls the server
offers STARTTLS (or speaks TLS from the first byte with --implicite); with
--compte it asks for that login, over TLS only. Prints "PRET <port>" once
it listens, then serves until SIGTERM.
"""
import asyncio
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def main():
    args = sys.argv[1:]
    dossier = args.pop(0)
    tls = None
    implicite = False
    refuses = set()
    refuses_commandes = set()
    compte = None
    expediteurs = set()
    lent = 0.0
    adresse = "127.0.0.1"
    port = 0
    while args:
        a = args.pop(0)
        if a == "--tls":
            tls = (args.pop(0), args.pop(0))
        elif a == "--implicite":
            implicite = True
        elif a == "--refuser":
            r = args.pop(0)
            if r in ("RSET", "QUIT"):
                refuses_commandes.add(r)
            else:
                refuses.add(r.lower())
        elif a == "--refuser-expediteur":
            expediteurs.add(args.pop(0).lower())
        elif a == "--adresse":
            adresse = args.pop(0)
        elif a == "--port":
            port = int(args.pop(0))
        elif a == "--lent":
            lent = float(args.pop(0))
        elif a == "--compte":
            compte = (args.pop(0), args.pop(0))
    journal = open(os.path.join(dossier, "commandes"), "a", buffering=1)
    compteur = [0]

    class Gestionnaire:
        async def handle_MAIL(self, server, session, envelope, address, mail_options):
            if address.lower() in expediteurs:
                return "550 5.7.1 Expediteur refuse"
            envelope.mail_from = address
            envelope.mail_options.extend(mail_options)
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.lower() in refuses:
                return "550 5.1.1 Destinataire inconnu : <%s>" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            if lent:
                await asyncio.sleep(lent)
            n = compteur[0]
            compteur[0] += 1
            with open(os.path.join(dossier, "%d.eml" % n), "wb") as f:
                f.write(envelope.original_content)
            with open(os.path.join(dossier, "%d.env" % n), "w") as f:
                f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
            return "250 Message accepted for delivery"

    def authentifier(server, session, envelope, mechanism, auth_data):
        ok = compte is not None and auth_data.login.decode() == compte[0] and auth_data.password.decode() == compte[1]
        return AuthResult(success=ok, handled=False)

    contexte = None
    if tls:
        contexte = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexte.load_cert_chain(tls[0], tls[1])

    class Serveur(SMTP):
        pass

    for verbe in ["EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "RSET", "QUIT", "NOOP"]:
        def enveloppe(verbe):
            original = getattr(SMTP, "smtp_" + verbe)

            async def methode(self, arg):
                journal.write(verbe + "\n")
                if verbe in refuses_commandes:
                    await self.push("550 5.3.0 %s refuse" % verbe)
                    return
                return await original(self, arg)
            return methode
        setattr(Serveur, "smtp_" + verbe, enveloppe(verbe))

    def fabrique():
        options = dict(hostname="serveur.essai", data_size_limit=0)
        # Under implicit TLS the library does not see the socket's TLS and
        # would hide AUTH: the whole session is encrypted, so it is allowed.
        exiger_tls = not implicite
        if compte is not None:
            options.update(authenticator=authentifier, auth_require_tls=exiger_tls)
        else:
            options.update(auth_require_tls=exiger_tls)
        if contexte and not implicite:
            options.update(tls_context=contexte, require_starttls=False)
        return Serveur(Gestionnaire(), **options)

    async def servir():
        boucle = asyncio.get_running_loop()
        serveur = await boucle.create_server(fabrique, adresse, port, ssl=contexte if implicite else None)
        print("PRET %d" % serveur.sockets[0].getsockname()[1], flush=True)
        fin = asyncio.Event()
        boucle.add_signal_handler(signal.SIGTERM, fin.set)
        await fin.wait()
        serveur.close()

    asyncio.run(servir())


if __name__ == "__main__":
    main()

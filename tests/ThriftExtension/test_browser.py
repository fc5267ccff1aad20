#!/usr/bin/env python3
"""The browser of the sign-in tests that run the driver's own launcher.

Named in FERROW_TEST_BROWSER, it is started with the sign-in address as its
one argument, as xdg-open would be. It appends the address to the file named
in FERROW_TEST_BROWSER_LOG, fetches the page over HTTPS (trusting the CA in
FERROW_TEST_BROWSER_CA) and posts the page's form to the form's action.
"""
import os
import re
import ssl
import sys
import urllib.parse
import urllib.request


def main():
    url = sys.argv[1]
    with open(os.environ["FERROW_TEST_BROWSER_LOG"], "a") as log:
        log.write(url + "\n")
    context = ssl.create_default_context(cafile=os.environ["FERROW_TEST_BROWSER_CA"])
    page = urllib.request.urlopen(url, context=context, timeout=30).read().decode("utf-8")
    action = re.search(r'action="([^"]*)"', page).group(1)
    fields = dict(re.findall(r'name="([^"]*)" value="([^"]*)"', page))
    urllib.request.urlopen(action, data=urllib.parse.urlencode(fields).encode("ascii"), timeout=30).read()


if __name__ == "__main__":
    main()

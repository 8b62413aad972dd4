#!/usr/bin/env python3
"""The sample archive published as a web site, crawled and opened in headless Chromium.

  check_site.py BUILD_DIR [--shots FOLDER] [--keep FOLDER]

Writes the small sample archive (torva_sample), publishes it with the program's own templates
(torva_publish_site, page images as page files), serves the site from 127.0.0.1 and checks:
  - every href and src of every page names a file of the site, letter case included;
  - Chromium loads the start page, every kind's index page, a menu's forwarding page, a content
    page and the page that a page file's article link opens, with no answer of 400 or more and no
    script error;
  - a menu's forwarding page lands on the content page of the item at the asked position;
  - a page file's rewritten article link lands on that article's content page.
Exit status 0 when all holds, 1 when something fails, 77 when Chromium or the sample texts are
missing.
"""
import argparse
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--enable-logging=stderr", "--v=0", "--virtual-time-budget=8000", "--window-size=1280,800",
         "--hide-scrollbars"]


class Log:
    def __init__(self):
        self.lock = threading.Lock()
        self.entries = []  # (path, status)

    def add(self, path, status):
        with self.lock:
            self.entries.append((path, status))

    def take(self):
        with self.lock:
            entries, self.entries = self.entries, []
            return entries


def serve(root, log):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=str(root), **kwargs)

        def log_request(self, code="-", size="-"):
            log.add(self.path, int(code) if str(code).isdigit() else 0)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def crawl(root):
    """Every href and src of every page that names no file of the site."""
    broken = []
    pages = 0
    for page in root.rglob("*.htm"):
        pages += 1
        text = page.read_bytes().decode("gbk", "replace")
        base = re.search(r'<base href="http://[^/"]+/([^"]*)"', text)
        folder = Path(base.group(1)) if base else page.parent.relative_to(root)
        for link in re.findall(r'(?:href|src)="([^"#?]*)[^"]*"', text):
            if not link or link.startswith(("http:", "https:", "javascript:", "about:")):
                continue
            if "+" in link or "<" in link or link.endswith("/"):  # the start of a script's own address
                continue
            target = root / folder / link
            # Exact letter case: the file's own name must be in its folder's listing.
            if not target.parent.is_dir() or target.name not in os.listdir(target.parent):
                broken.append(f"{page.relative_to(root)} -> {link}")
    return pages, broken


def chromium(url, profile, shot=None):
    args = [CHROMIUM, *FLAGS, f"--user-data-dir={profile}"]
    args += [f"--screenshot={shot}"] if shot else ["--dump-dom"]
    result = subprocess.run(args + [url], capture_output=True, text=True, timeout=120)
    errors = [line for line in result.stderr.splitlines()
              if "Uncaught" in line or ("CONSOLE" in line and "Error" in line)]
    return result.stdout, errors


def order_string(n):
    return f"{n >> 12:03X}/{n:06X}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--shots", help="folder for the screenshots")
    parser.add_argument("--keep", help="publish into this folder and keep it")
    options = parser.parse_args()
    if not CHROMIUM:
        print("no chromium: skipped")
        return 77
    build = Path(options.build)
    work = Path(tempfile.mkdtemp(prefix="torva-site-"))
    try:
        sample = work / "sample"
        made = subprocess.run([build / "tools/torva_sample", "small", sample], capture_output=True, text=True)
        if made.returncode != 0:
            print(made.stderr)
            return 77
        site = Path(options.keep) if options.keep else work / "site"
        log = Log()
        server = serve(site, log)
        base = f"http://127.0.0.1:{server.server_address[1]}/"
        site.mkdir(parents=True, exist_ok=True)
        published = subprocess.run([build / "tools/torva_publish_site", sample, site, base],
                                   capture_output=True, text=True)
        print(published.stdout.strip())
        if published.returncode != 0:
            print(published.stderr)
            return 1
        failures = []

        pages, broken = crawl(site)
        print(f"crawled {pages} pages, {len(broken)} broken links")
        failures += [f"broken link {b}" for b in broken[:20]]

        profile = work / "profile"
        shots = Path(options.shots) if options.shots else None
        if shots:
            shots.mkdir(parents=True, exist_ok=True)

        def visit(relative, shot=None):
            log.take()
            _, errors = chromium(base + relative, profile, shots / shot if shots and shot else None)
            answers = log.take()
            for path, status in answers:
                if status >= 400 and not path.endswith("/favicon.ico"):  # the browser's own request
                    failures.append(f"{relative}: {path} answered {status}")
            failures.extend(f"{relative}: {error}" for error in errors)
            return [path for path, _ in answers]

        visit("Default.htm", "site-start.png")
        for kind in ["Article", "Picture", "Table", "Advert", "Format"]:
            if (site / kind / "Index.htm").exists():
                visit(f"{kind}/Index.htm", "site-pictures.png" if kind == "Picture" else None)

        # A menu's forwarding page: the item at position 3 of the first date menu with enough items.
        group = next((site / "Article/Contents").iterdir()).name
        for index_page in sorted((site / "Article/Menus/RiQi").rglob("Index.htm")):
            numbers = [int(n) for n in re.findall(r"NewItem\.List\[\d+\]=(\d+);", index_page.read_text("gbk"))]
            if len(numbers) > 3:
                menu = str(index_page.parent.relative_to(site / "Article/Menus"))
                requested = visit(f"Article/Menus/{menu}/Index.htm?Menu={menu}&Index=3", "site-menu-redirect.png")
                expected = f"/Article/Contents/{group}/{order_string(numbers[3])}.htm?Menu={menu}&Index=3"
                landed = [p for p in requested if p.startswith(f"/Article/Contents/{group}/")]
                print(f"menu {menu} position 3 landed on {landed[:1]}")
                if not landed or not landed[0].startswith(expected):
                    failures.append(f"menu redirect landed on {landed[:1]}, expected {expected}")
                break
        else:
            failures.append("no date menu with four items")

        content = sorted((site / f"Article/Contents/{group}/000").glob("*.htm"))[5]
        visit(str(content.relative_to(site)), "site-content.png")

        # A page file's rewritten article link and the page it opens.
        for pdf in sorted((site / f"Images/Portable/{group}").rglob("*.pdf")):
            link = re.search(rb"Page\.htm\?URL=([0-9A-F]{6})", pdf.read_bytes())
            if link:
                article = int(link.group(1), 16)
                folder = pdf.parent.relative_to(site)
                requested = visit(f"{folder}/Page.htm?URL={link.group(1).decode()}", "site-pdf-link.png")
                expected = f"/Article/Contents/{group}/{order_string(article)}.htm"
                print(f"{pdf.relative_to(site)}: article link {article} opened {[p for p in requested if 'Contents' in p][:1]}")
                if expected not in requested:
                    failures.append(f"page file link opened {requested}, expected {expected}")
                if b"http://127.0.0.1/a/" in pdf.read_bytes() or b"http://localhost/a/" in pdf.read_bytes():
                    failures.append(f"{pdf.name} keeps an article link to the program")
                break
        else:
            failures.append("no page file with an article link")

        server.shutdown()
        for failure in failures:
            print("FAIL", failure)
        print("site check", "failed" if failures else "passed")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

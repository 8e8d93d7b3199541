// EPUB books written by hand: a ZIP archive (deflated entries, with the
// "mimetype" entry first and stored) holding a container, a package
// document with an NCX table of contents, and one XHTML file per chapter.
import { crc32, deflateRawSync } from 'node:zlib';

export function makeZip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, content] of entries) {
    const data = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
    const stored = name === 'mimetype';
    const body = stored ? data : deflateRawSync(data);
    const nameBytes = Buffer.from(name, 'utf8');
    const fields = (header) => {
      header.writeUInt16LE(20, 4 + (header.length === 46 ? 2 : 0));
      const at = header.length === 46 ? 2 : 0;
      header.writeUInt16LE(0x0800, 6 + at); // names in UTF-8
      header.writeUInt16LE(stored ? 0 : 8, 8 + at);
      header.writeUInt16LE(0x21, 12 + at); // 1 January 1980
      header.writeUInt32LE(crc32(data), 14 + at);
      header.writeUInt32LE(body.length, 18 + at);
      header.writeUInt32LE(data.length, 22 + at);
      header.writeUInt16LE(nameBytes.length, 26 + at);
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    fields(local);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    fields(central);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, body);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + body.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const xhtml = (title, body) =>
  `<?xml version="1.0" encoding="UTF-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml"><head><title>${title}</title></head><body>${body}</body></html>`;

// `chapters`: [{ title, body, inToc = true }]; titles go into the NCX.
export function makeEpub({ title = '', author = '', chapters }) {
  const items = chapters.map((_, i) => `<item id="c${i + 1}" href="text/c${i + 1}.xhtml" media-type="application/xhtml+xml"/>`).join('');
  const refs = chapters.map((_, i) => `<itemref idref="c${i + 1}"/>`).join('');
  const points = chapters
    .map((chapter, i) => (chapter.inToc === false ? '' : `<navPoint id="p${i}"><navLabel><text>${chapter.title}</text></navLabel><content src="text/c${i + 1}.xhtml"/></navPoint>`))
    .join('');
  const metadata = `${title ? `<dc:title>${title}</dc:title>` : ''}${author ? `<dc:creator>${author}</dc:creator>` : ''}<dc:language>en</dc:language>`;
  return makeZip([
    ['mimetype', 'application/epub+zip'],
    [
      'META-INF/container.xml',
      '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>',
    ],
    [
      'OEBPS/content.opf',
      `<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/">${metadata}</metadata><manifest><item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>${items}</manifest><spine toc="ncx">${refs}</spine></package>`,
    ],
    ['OEBPS/toc.ncx', `<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1"><navMap>${points}</navMap></ncx>`],
    ...chapters.map((chapter, i) => [`OEBPS/text/c${i + 1}.xhtml`, xhtml(chapter.title, chapter.body)]),
  ]);
}

// Prints, for each file named on the command line, parse5's serialization of
// the file parsed as a whole document with scripting enabled, one JSON
// string per line. The bytes are decoded as UTF-8 with a leading byte-order
// mark dropped and malformed sequences replaced, as the native parser does.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(process.env.NORVANE_SOURCE_DIR + '/package.json');
const { parse, serialize } = require('parse5');

const decoder = new TextDecoder('utf-8');
for (const path of process.argv.slice(2)) {
  const html = decoder.decode(readFileSync(path));
  process.stdout.write(JSON.stringify(serialize(parse(html, { scriptingEnabled: true }))) + '\n');
}

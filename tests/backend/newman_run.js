// Loads an exported collection file with postman-collection, prints each request as Postman's
// own model reads it, then runs the collection with newman.
//   node newman_run.js COLLECTION.json
// Exit status: 0 when every request got a response, 2 when newman could not run, 3 on failures.
const fs = require('fs');
const { Collection } = require('postman-collection');
const newman = require('newman');

const file = process.argv[2];
const json = JSON.parse(fs.readFileSync(file, 'utf8'));
const collection = new Collection(json);
const items = [];
collection.forEachItem((item) => {
    items.push({ name: item.name, method: item.request.method, url: item.request.url.toString() });
});
console.log('ITEMS ' + JSON.stringify(items));

newman.run({ collection: json, reporters: [], workingDir: process.cwd(), timeout: 10000 }, (error, summary) => {
    if (error) {
        console.error(String(error));
        process.exit(2);
    }
    const executions = summary.run.executions.map((e) => [e.item.name, e.response ? e.response.code : 0]);
    console.log('RUN ' + JSON.stringify(executions));
    process.exit(summary.run.failures.length ? 3 : 0);
});

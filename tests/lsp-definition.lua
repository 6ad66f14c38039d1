-- A real client: headless Neovim attaches tarnwick-cli lsp to a file of a project, asks for the
-- definition at a position and writes the answer, "FILE LINE:CHARACTER" counted from 0, to a file.
-- The test that runs it passes everything through the environment.
local env = vim.env

local function finish(text)
  local f = assert(io.open(env.TARNWICK_OUT, 'w'))
  f:write(text, '\n')
  f:close()
  vim.cmd('qall!')
end

vim.cmd('edit ' .. vim.fn.fnameescape(env.TARNWICK_FILE))
local id = vim.lsp.start_client({ name = 'tarnwick', cmd = { env.TARNWICK_CLI, 'lsp' }, root_dir = env.TARNWICK_ROOT })
if not id then
  finish('the client did not start')
end
vim.lsp.buf_attach_client(0, id)
if not vim.wait(30000, function() local c = vim.lsp.get_client_by_id(id); return c and c.initialized end, 20) then
  finish('no initialize answer')
end

local params = {
  textDocument = { uri = vim.uri_from_bufnr(0) },
  position = { line = tonumber(env.TARNWICK_LINE), character = tonumber(env.TARNWICK_CHARACTER) },
}
local answers = vim.lsp.buf_request_sync(0, 'textDocument/definition', params, 30000)
local answer = answers and answers[id]
if not answer or answer.err or not answer.result then
  finish('no definition: ' .. vim.inspect(answer))
end
local result = answer.result
local location = result.uri and result or result[1]
finish(string.format('%s %d:%d', vim.fn.fnamemodify(vim.uri_to_fname(location.uri), ':t'),
  location.range.start.line, location.range.start.character))
